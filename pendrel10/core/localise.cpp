/*
 * Replaces the numbered design texts of a form with strings from the add-in's table. textNumber
 * reads the leading number of a text, and localised maps a numbered text to its string.
 * LocaliseForm handles the form caption first, then each control, choosing the properties to
 * rewrite by the control's class name. Image controls instead get the icon their Tag names.
 */
#include "pendrel10/core/localise.h"

#include "pendrel10/core/strings.h"

namespace pendrel {

int textNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    qint64 n = 0;
    bool any = false;
    // Example: " 312 x" skips the blank and reads 3, 1, 2, giving 312 and stopping at the second
    // blank.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        any = true;
        n = n * 10 + (text[i].unicode() - u'0');
        // The check runs after every digit, so "2147483648" returns -1 once it passes the int
        // range, and n cannot overflow qint64.
        if (n > 0x7fffffff)
            return -1;
    }
    // Text that is empty or starts with a non-digit, such as "OK", gives 0, meaning it is not
    // numbered.
    return any ? int(n) : 0;
}

namespace {

// The string that replaces `text`, or `text` itself when its number is 0.
QString localised(const QString& text) {
    const int n = textNumber(text);
    if (n == 0)
        return text;
    if (n < 0)
        return LoadResString(-1); // raises: no entry
    return LoadResString(n);
}

void localiseProperty(LocalisableControl& c, const QString& property) {
    const QString before = c.Text(property);
    const QString after = localised(before);
    // Only changed texts are written back, so unnumbered texts never pass through a setter.
    if (after != before)
        c.SetText(property, after);
}

} // namespace

void LocaliseForm(LocalisableForm& form) {
    const QString caption = form.Caption();
    // A negative number reaches localised and throws, so the controls are then left unlocalised.
    if (textNumber(caption) != 0)
        form.SetCaption(localised(caption));

    static const QStringList captioned = {"Label", "Frame",    "CommandButton",
                                          "Menu",  "CheckBox", "OptionButton"};
    for (LocalisableControl* c : form.Controls()) {
        const QString cls = c->ClassName();
        if (captioned.contains(cls)) {
            localiseProperty(*c, QStringLiteral("Caption"));
        } else if (cls == u"TextBox") {
            localiseProperty(*c, QStringLiteral("Text"));
        } else if (cls == u"TabStrip") {
            for (int t = 0; t < c->TabCount(); ++t) {
                for (const QString& property : {QStringLiteral("Caption"), QStringLiteral("ToolTipText")}) {
                    const QString before = c->TabText(t, property);
                    if (textNumber(before) != 0)
                        c->SetTabText(t, property, localised(before));
                }
            }
        } else if (cls == u"Image") {
            const int n = textNumber(c->Text(QStringLiteral("Tag")));
            if (n != 0) {
                // The icon is checked before SetPicture, so an unknown number throws error 326 and
                // leaves later controls as designed.
                checkResIcon(n);
                c->SetPicture(n);
            }
        }
    }
}

} // namespace pendrel
