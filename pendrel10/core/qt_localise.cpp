/*
 * Adapts a Qt widget tree to the abstract localisation model and supplies the add-in's one icon
 * picture. vbClassName gives each widget its designer class name. WidgetControl reads and writes a
 * widget's texts according to its concrete Qt type. WidgetForm snapshots the form's named
 * descendants once into controls it owns, and LocaliseForm(QWidget*) runs the generic pass over
 * that snapshot. LoadResPicture checks the icon number before returning the drawn icon.
 */
#include "pendrel10/core/qt_localise.h"

#include "pendrel10/core/localise.h"
#include "pendrel10/core/strings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <memory>
#include <vector>

namespace pendrel {

QString vbClassName(const QWidget* w) {
    const QVariant explicitClass = w->property("vbClass");
    // An explicit "vbClass" wins over the Qt type, which lets a QLabel be an "Image".
    if (explicitClass.isValid())
        return explicitClass.toString();
    if (qobject_cast<const QLabel*>(w))
        return QStringLiteral("Label");
    if (qobject_cast<const QGroupBox*>(w))
        return QStringLiteral("Frame");
    if (qobject_cast<const QCheckBox*>(w))
        return QStringLiteral("CheckBox");
    if (qobject_cast<const QRadioButton*>(w))
        return QStringLiteral("OptionButton");
    if (qobject_cast<const QPushButton*>(w))
        return QStringLiteral("CommandButton");
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
        return QStringLiteral("TextBox");
    if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabWidget*>(w))
        return QStringLiteral("TabStrip");
    // Any other widget gets its Qt class name, for example "QComboBox", which LocaliseForm matches
    // with no rule and so leaves untouched.
    return QString::fromLatin1(w->metaObject()->className());
}

namespace {

class WidgetControl final : public LocalisableControl {
public:
    // The class name is computed once here, so a "vbClass" set after the model is built is not
    // seen.
    explicit WidgetControl(QWidget* w) : w_(w), class_(vbClassName(w)) {}
    QString ClassName() const override { return class_; }
    QString Text(const QString& property) const override {
        // "Tag" is the dynamic property for any widget type; when absent it reads as an empty
        // string, number 0.
        if (property == u"Tag")
            return w_->property("Tag").toString();
        if (auto* l = qobject_cast<QLabel*>(w_))
            return l->text();
        // The property name is otherwise ignored: "Caption" and "Text" both read the widget's main
        // text. QAbstractButton covers push buttons, check boxes and radio buttons alike.
        if (auto* b = qobject_cast<QAbstractButton*>(w_))
            return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w_))
            return g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w_))
            return e->text();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w_))
            return p->toPlainText();
        if (auto* t = qobject_cast<QTextEdit*>(w_))
            return t->toPlainText();
        // A widget with no readable text gives an empty string, so nothing is replaced.
        return {};
    }
    void SetText(const QString& property, const QString& value) override {
        if (property == u"Tag")
            w_->setProperty("Tag", value);
        else if (auto* l = qobject_cast<QLabel*>(w_))
            l->setText(value);
        else if (auto* b = qobject_cast<QAbstractButton*>(w_))
            b->setText(value);
        else if (auto* g = qobject_cast<QGroupBox*>(w_))
            g->setTitle(value);
        else if (auto* e = qobject_cast<QLineEdit*>(w_))
            e->setText(value);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w_))
            p->setPlainText(value);
        else if (auto* t = qobject_cast<QTextEdit*>(w_))
            t->setPlainText(value);
    }
    // A tab strip's tabs: a tab bar's own, or those of a tab widget's bar (which, built by Qt,
    // is not a control of the form itself).
    QTabBar* tabBar() const {
        // A tab widget is tested first because its internal bar is skipped by WidgetForm and is
        // reached only through the widget.
        if (auto* widget = qobject_cast<QTabWidget*>(w_))
            return widget->tabBar();
        return qobject_cast<QTabBar*>(w_);
    }
    int TabCount() const override {
        auto* bar = tabBar();
        // With no bar, the count is 0 and LocaliseForm's tab loop does not run.
        return bar ? bar->count() : 0;
    }
    QString TabText(int tab, const QString& property) const override {
        auto* bar = tabBar();
        if (!bar)
            return {};
        // Any property other than "ToolTipText" reads the tab's caption.
        return property == u"ToolTipText" ? bar->tabToolTip(tab) : bar->tabText(tab);
    }
    void SetTabText(int tab, const QString& property, const QString& value) override {
        auto* bar = tabBar();
        if (!bar)
            return;
        if (property == u"ToolTipText")
            bar->setTabToolTip(tab, value);
        else
            bar->setTabText(tab, value);
    }
    void SetPicture(int id) override {
        if (auto* l = qobject_cast<QLabel*>(w_))
            l->setPixmap(LoadResPicture(id).scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

private:
    QWidget* w_;
    QString class_;
};

class WidgetForm final : public LocalisableForm {
public:
    explicit WidgetForm(QWidget* form) : form_(form) {
        // findChildren searches recursively, so controls inside group boxes or other containers
        // are collected too.
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // Widgets that Qt builds inside a control (a tab widget's bar, a scroll area's
            // viewport) are not controls of the form.
            if (child->objectName().isEmpty() || child->objectName().startsWith(u"qt_"))
                continue;
            // Each WidgetControl keeps a raw widget pointer; the model lives only for one
            // LocaliseForm call, within the widgets' lifetime.
            controls_.push_back(std::make_unique<WidgetControl>(child));
        }
    }
    QString Caption() const override { return form_->windowTitle(); }
    void SetCaption(const QString& caption) override { form_->setWindowTitle(caption); }
    QList<LocalisableControl*> Controls() override {
        QList<LocalisableControl*> out;
        for (auto& c : controls_)
            out.append(c.get());
        return out;
    }

private:
    QWidget* form_;
    std::vector<std::unique_ptr<WidgetControl>> controls_;
};

// Icon 100, drawn rather than stored: a blue square with a white quill-like "P".
QPixmap drawIcon100() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x96));
    p.setPen(QPen(QColor(0x0b, 0x24, 0x4a), 1));
    // The 1.5 offset puts the 1-pixel outline on pixel centres, so the 29-pixel square fits inside
    // the 32-pixel canvas.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(11, 25), QPointF(11, 7));
    // Angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps 180°
    // clockwise through the right side, joining the stem at y 7 and near y 18.
    p.drawArc(QRectF(5, 7, 16, 11), 90 * 16, -180 * 16);
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 25), QPointF(26, 25));
    return pm;
}

} // namespace

void LocaliseForm(QWidget* form) {
    WidgetForm model(form);
    // The cast selects the abstract overload instead of calling this one again.
    LocaliseForm(static_cast<LocalisableForm&>(model));
}

QPixmap LoadResPicture(int id) {
    checkResIcon(id);
    // checkResIcon lets only number 100 through, so the drawn picture is the only one ever
    // returned.
    return drawIcon100();
}

} // namespace pendrel
