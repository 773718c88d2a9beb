/*
 * Edits the properties of one control of a designer. The object combo lists the form and its
 * controls, a tab bar switches between alphabetic and categorized views, and a two-column tree
 * shows the names and values. showDesigner fills the combo and showControl fills the table. The
 * combo's current data, read by shownControl, is the one record of which control is shown. Edits
 * from the cells, double clicks and keys are deferred to apply, stepValue or chooseFont, which
 * write through the designer's design(). The project's propertyChanged notice then reaches the
 * window through follow's listener and rebuilds it.
 */
#include "ide/windows/properties_window.h"

#include "platform/core/ports.h"
#include "platform/qt/modal.h"
#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/project.h"

#include <QComboBox>
#include <QFontDialog>
#include <QMap>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <functional>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ide {

namespace {

// An array member gets its index in parentheses, so Text1 at index 2 begins "Text1(2) ", followed
// by the short class name.
QString objectCaption(const vbproject::Control* control) {
    QString name = control->name();
    if (control->index() >= 0)
        name += QStringLiteral("(%1)").arg(control->index());
    return name + QLatin1Char(' ') + vbproject::shortClassName(control->className());
}
// The value cell's editor: a line for texts and numbers, a drop-down of the values for True/False
// and the enumerations, an editable drop-down of the system colours for a colour.
class ValueDelegate final : public QStyledItemDelegate {
public:
    using Lookup = std::function<const vbproject::PropertySpec*(const QString& name)>;
    // The lookup maps a row's property name to its spec, or to null when the name is unknown. The
    // delegate is parented to the window.
    ValueDelegate(Lookup lookup, QObject* parent) : QStyledItemDelegate(parent), lookup_(std::move(lookup)) {}

    // The spec is found from the column 0 text of the same row. An unknown name, or any type other
    // than Boolean, Enumeration or Colour, gets the default line editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const vbproject::PropertySpec* spec = lookup_(index.siblingAtColumn(0).data().toString());
        if (!spec || (spec->type != vbproject::PropertyType::Boolean &&
                      spec->type != vbproject::PropertyType::Enumeration && spec->type != vbproject::PropertyType::Colour))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cboValue"));
        if (spec->type == vbproject::PropertyType::Boolean) {
            box->addItems({QStringLiteral("False"), QStringLiteral("True")});
        } else if (spec->type == vbproject::PropertyType::Enumeration) {
            for (const auto& entry : spec->values)
                box->addItem(spec->enumText(entry.first));
        } else {
            // The colour box is editable, so a value outside the fixed list can still be typed.
            box->setEditable(true);
            static const char* const system[] = {"&H80000005&", "&H80000008&", "&H8000000F&", "&H80000012&",
                                                 "&H8000000D&", "&H8000000E&", "&H80000010&", "&H00FFFFFF&",
                                                 "&H00000000&", "&H000000FF&", "&H0000FF00&", "&H00FF0000&"};
            for (const char* colour : system)
                box->addItem(QString::fromLatin1(colour));
        }
        return box;
    }
    // When the cell's text is not in the list, findText gives -1 and no item is chosen. The
    // editable colour box then has the cell's text put back as its edit text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data().toString());
            box->setCurrentIndex(box->findText(index.data().toString()));
            if (box->isEditable())
                box->setEditText(index.data().toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // currentText is the chosen item, or the typed text in the colour box. Writing it to the cell
    // fires itemChanged, which leads to apply.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    Lookup lookup_;
};

} // namespace

PropertiesWindow::PropertiesWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("PropertiesWindow"));
    setWindowTitle(QStringLiteral("Properties"));
    cboObject_ = new QComboBox(this);
    cboObject_->setObjectName(QStringLiteral("cboObject"));
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabView"));
    tabs_->addTab(QStringLiteral("Alphabetic"));
    tabs_->addTab(QStringLiteral("Categorized"));
    tabs_->setExpanding(false);
    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("grdProperties"));
    table_->setColumnCount(2);
    table_->setHeaderHidden(true);
    table_->setRootIsDecorated(false);
    table_->setAlternatingRowColors(true);
    table_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(cboObject_);
    layout->addWidget(tabs_);
    layout->addWidget(table_, 1);
    // A double-click edits a text in place but steps a list to its next value, as VB does.
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The filter catches F2 on a font and Delete on a picture before the tree handles those keys.
    table_->installEventFilter(this);
    // The delegate covers only the value column. Its lookup reads shownControl on each call, so it
    // always follows the control selected in the combo.
    table_->setItemDelegateForColumn(1, new ValueDelegate(
                                            [this](const QString& name) -> const vbproject::PropertySpec* {
                                                vbproject::Control* control = shownControl();
                                                const vbproject::ControlClass* cls =
                                                    control ? vbproject::controlClass(control->className()) : nullptr;
                                                return cls ? cls->property(name) : nullptr;
                                            },
                                            this));
    // Switching tabs rebuilds the same control in the other layout.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { showControl(shownControl()); });
    // Name cells are not editable from here, and only column 1 changes are applied. The name and
    // text are copied into the deferred call by value, because the item they came from is gone by
    // the time it runs.
    connect(table_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Applied once the view is done with the item: the change fills the table anew.
        if (column == 1)
            QTimer::singleShot(0, this, [this, name = item->text(0), text = item->text(1)] { apply(name, text); });
    });
    // Headings are skipped. Boolean, enumeration and font rows are stepped after the click is
    // handled. Other rows are edited in place only if editable, so a double click on a picture
    // does nothing.
    connect(table_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item->childCount() > 0)
            return; // a category's heading
        vbproject::Control* control = shownControl();
        const vbproject::ControlClass* cls = control ? vbproject::controlClass(control->className()) : nullptr;
        const vbproject::PropertySpec* spec = cls ? cls->property(item->text(0)) : nullptr;
        const bool list = spec && (spec->type == vbproject::PropertyType::Boolean ||
                                   spec->type == vbproject::PropertyType::Enumeration ||
                                   spec->type == vbproject::PropertyType::Font);
        if (!list) {
            if (item->flags() & Qt::ItemIsEditable)
                table_->editItem(item, 1);
            return;
        }
        QTimer::singleShot(0, this, [this, name = item->text(0), text = item->text(1)] { stepValue(name, text); });
    });
    // activated fires only for the user's own choice, not for setCurrentIndex in showControl.
    // controlSelected is therefore not emitted by rebuilds.
    connect(cboObject_, &QComboBox::activated, this, [this](int index) {
        auto* control = static_cast<vbproject::Control*>(cboObject_->itemData(index).value<void*>());
        showControl(control);
        emit controlSelected(control);
    });
}

// Following the same project again does nothing. Otherwise the listener moves from the old project
// to the new one, and null follows none.
void PropertiesWindow::follow(vbproject::Project* project) {
    if (project == project_)
        return;
    if (project_)
        project_->removeListener(this);
    project_ = project;
    if (project_)
        project_->addListener(this);
}

// An empty combo has no current data, which gives null.
vbproject::Control* PropertiesWindow::shownControl() const {
    return static_cast<vbproject::Control*>(cboObject_->currentData().value<void*>());
}

// Removing the shown designer empties the window.
void PropertiesWindow::componentRemoved(vbproject::Component& component) {
    if (&component == designer_)
        showDesigner(nullptr);
}

// The rename is shown by refilling the combo and table while the same control stays shown.
void PropertiesWindow::componentRenamed(vbproject::Component& component, const QString& oldName) {
    (void)oldName;
    if (&component == designer_)
        showDesigner(designer_, shownControl());
}

// Both keys are used only when the row's spec has the matching type. Returning true consumes the
// key, and any other F2 falls through to the tree's EditKeyPressed trigger.
bool PropertiesWindow::eventFilter(QObject* watched, QEvent* event) {
    // F2 on a font opens the font dialog.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && table_->currentItem() &&
        table_->currentItem()->childCount() == 0) {
        vbproject::Control* control = shownControl();
        const vbproject::ControlClass* cls = control ? vbproject::controlClass(control->className()) : nullptr;
        const vbproject::PropertySpec* spec = cls ? cls->property(table_->currentItem()->text(0)) : nullptr;
        if (spec && spec->type == vbproject::PropertyType::Font) {
            chooseFont(control);
            return true;
        }
    }
    // Delete clears a picture.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && table_->currentItem()) {
        vbproject::Control* control = shownControl();
        const vbproject::ControlClass* cls = control ? vbproject::controlClass(control->className()) : nullptr;
        const vbproject::PropertySpec* spec = cls ? cls->property(table_->currentItem()->text(0)) : nullptr;
        if (spec && spec->type == vbproject::PropertyType::Picture) {
            apply(spec->name, QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The check is deferred with the designer captured. If another designer is shown by then, or none,
// nothing happens. The form's root is never counted as gone, and a shown control that is gone
// falls back to the form.
void PropertiesWindow::controlRemoved(vbproject::Control& control) {
    if (control.designer() != designer_)
        return;
    // Looked at once the edit is over: a control taken out to be put back elsewhere stays shown.
    QTimer::singleShot(0, this, [this, designer = designer_] {
        if (designer != designer_ || !designer_)
            return;
        vbproject::Control* shown = shownControl();
        const bool gone = shown && shown != designer_->root() && !designer_->controls().contains(shown);
        showDesigner(designer_, gone ? nullptr : shown);
    });
}

// The combo is refilled so the new control appears in it, and the shown control stays.
void PropertiesWindow::controlAdded(vbproject::Control& control) {
    if (control.designer() == designer_)
        showDesigner(designer_, shownControl());
}

// Any property change of this designer rebuilds both the combo and the table.
void PropertiesWindow::propertyChanged(vbproject::Control& control, const QString& name) {
    (void)name;
    if (control.designer() != designer_)
        return;
    // A name shows in the object box too.
    showDesigner(designer_, shownControl());
}

// The project is followed before anything else, so a null or rootless designer also drops the
// listener. The root comes first in the combo, then the controls in the designer's order.
void PropertiesWindow::showDesigner(vbproject::Designer* designer, vbproject::Control* control) {
    designer_ = designer;
    follow(designer ? designer->project() : nullptr);
    cboObject_->clear();
    if (!designer || !designer->root()) {
        setWindowTitle(QStringLiteral("Properties"));
        table_->clear();
        return;
    }
    cboObject_->addItem(objectCaption(designer->root()), QVariant::fromValue<void*>(designer->root()));
    for (vbproject::Control* c : designer->controls())
        cboObject_->addItem(objectCaption(c), QVariant::fromValue<void*>(c));
    showControl(control ? control : designer->root());
}

// The blocker keeps the filling of cells from firing itemChanged, which would feed every value
// back through apply.
void PropertiesWindow::showControl(vbproject::Control* control) {
    const QSignalBlocker quiet(table_);
    table_->clear();
    if (!control)
        return;
    setWindowTitle(QStringLiteral("Properties - ") + control->name());
    const int at = cboObject_->findData(QVariant::fromValue<void*>(control));
    if (at >= 0)
        cboObject_->setCurrentIndex(at);
    QList<QPair<QString, QString>> rows;
    // A known class lists its specs. Client-prefixed properties are dropped, as is Index for a
    // control that is not in an array.
    if (const vbproject::ControlClass* cls = vbproject::controlClass(control->className())) {
        // Every property of the class, as the user sees it.
        for (const vbproject::PropertySpec& spec : cls->properties) {
            if (spec.name.startsWith(QLatin1String("Client")) ||
                (spec.name == QLatin1String("Index") && control->index() < 0))
                continue;
            rows.append({spec.name, shownValue(control, spec)});
        }
    } else {
        // A class with no spec shows the control's stored lines instead. A Block line shows its
        // name in parentheses, for example "(Font)".
        for (const vbproject::PropertyLine& p : control->properties()) {
            if (p.kind == vbproject::PropertyLine::Value)
                rows.append({p.name, p.value});
            else if (p.kind == vbproject::PropertyLine::Block)
                rows.append({p.name, QStringLiteral("(") + p.name + QLatin1Char(')')});
        }
    }
    // Rows are sorted without regard to case. (Name) is prepended afterwards so that it stays
    // first.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    rows.prepend({QStringLiteral("(Name)"), control->name()});
    const vbproject::ControlClass* cls = vbproject::controlClass(control->className());
    // By category: a heading for each (in alphabetical order, as VB lists them), its properties
    // under it by name; (Name) and what the table does not know go under Misc.
    const bool byCategory = tabs_->currentIndex() == 1;
    table_->setRootIsDecorated(byCategory);
    QMap<QString, QTreeWidgetItem*> headings;
    // The first pass collects the category names as QMap keys, which keeps them in alphabetical
    // order, and makes one bold, expanded heading for each. The second pass hangs each row under
    // its heading, keeping the sorted order, so (Name) leads Misc.
    if (byCategory) {
        for (const auto& [name, value] : rows) {
            const vbproject::PropertySpec* spec = cls ? cls->property(name) : nullptr;
            const QString category = spec && !spec->category.isEmpty() ? spec->category : QStringLiteral("Misc");
            headings.insert(category, nullptr);
        }
        for (auto it = headings.begin(); it != headings.end(); ++it) {
            auto* heading = new QTreeWidgetItem(table_, QStringList{it.key()});
            heading->setFlags(Qt::ItemIsEnabled);
            heading->setFirstColumnSpanned(true);
            QFont bold = heading->font(0);
            bold.setBold(true);
            heading->setFont(0, bold);
            heading->setExpanded(true);
            it.value() = heading;
        }
    }
    for (const auto& [name, value] : rows) {
        const vbproject::PropertySpec* spec = cls ? cls->property(name) : nullptr;
        QTreeWidgetItem* item = nullptr;
        if (byCategory) {
            const QString category = spec && !spec->category.isEmpty() ? spec->category : QStringLiteral("Misc");
            item = new QTreeWidgetItem(headings.value(category), QStringList{name, value});
        } else {
            item = new QTreeWidgetItem(table_, QStringList{name, value});
        }
        // Texts and numbers are typed in place, lists chosen from a drop-down (F2 or a key) and
        // stepped by a double-click; fonts and pictures are not typed.
        const bool typed = name == QLatin1String("(Name)") ||
                           (spec && spec->type != vbproject::PropertyType::Font &&
                            spec->type != vbproject::PropertyType::Picture);
        // Rows without a spec, which covers every row of an unknown class apart from (Name), are
        // left read-only.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (typed ? Qt::ItemIsEditable : Qt::NoItemFlags));
    }
}

// A picture shows only whether it is set, and a font shows its Font.Name. A read that throws gives
// an empty cell.
QString PropertiesWindow::shownValue(const vbproject::Control* control, const vbproject::PropertySpec& spec) {
    if (spec.type == vbproject::PropertyType::Picture)
        return control->hasProperty(spec.name) ? QStringLiteral("(Bitmap)") : QStringLiteral("(None)");
    QVariant value;
    try {
        value = spec.type == vbproject::PropertyType::Font ? control->designProperty(QStringLiteral("Font.Name"))
                                                            : control->designProperty(spec.name);
    } catch (const std::exception&) {
        return {};
    }
    switch (spec.type) {
    case vbproject::PropertyType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case vbproject::PropertyType::Enumeration:
        return spec.enumText(value.toInt());
    case vbproject::PropertyType::Colour:
        // The value is taken as unsigned and written as eight hex digits in upper case, so 255
        // shows as "&H000000FF&".
        return QStringLiteral("&H%1&").arg(quint32(value.toInt()), 8, 16, QLatin1Char('0')).toUpper();
    case vbproject::PropertyType::Font:
        return value.toString();
    default:
        return value.toString();
    }
}

void PropertiesWindow::apply(const QString& name, const QString& text) {
    // Nothing is written without a shown control and designer. On success the propertyChanged
    // notice rebuilds the table.
    vbproject::Control* control = shownControl();
    if (!control || !designer_)
        return;
    try {
        designer_->design().setProperty(control, name, text);
    } catch (const vb::VbError& error) {
        vb::MsgBox(error.description(), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Microsoft Visual Basic"));
        // The cell still holds the refused text, so the table is rebuilt from the control.
        showControl(control); // the old value stays
    }
}

// A double-click on a list's value steps to its next value; on a text it edits in place.
void PropertiesWindow::stepValue(const QString& name, const QString& shown) {
    // A Boolean flips, and any shown text other than "True" becomes True. An enumeration moves to
    // the entry after the one whose text matches, wrapping at the end. With three values and the
    // third shown, at becomes 0. With no match it stays 0, giving the first value. The value is
    // applied as its number.
    vbproject::Control* control = shownControl();
    const vbproject::ControlClass* cls = control ? vbproject::controlClass(control->className()) : nullptr;
    const vbproject::PropertySpec* spec = cls ? cls->property(name) : nullptr;
    if (!spec)
        return;
    if (spec->type == vbproject::PropertyType::Font) {
        chooseFont(control);
    } else if (spec->type == vbproject::PropertyType::Boolean) {
        apply(spec->name, shown == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True"));
    } else if (spec->type == vbproject::PropertyType::Enumeration && !spec->values.isEmpty()) {
        qsizetype at = 0;
        for (qsizetype i = 0; i < spec->values.size(); ++i)
            if (spec->enumText(spec->values[i].first) == shown)
                at = (i + 1) % spec->values.size();
        apply(spec->name, QString::number(spec->values[at].first));
    }
}

} // namespace ide

namespace ide {

// The font dialog starts at the control's font; what it gives is written as the control's Font
// group in one step.
void PropertiesWindow::chooseFont(vbproject::Control* control) {
    // Each Font part read narrows the starting font. If one throws, the parts read before it stay.
    // A size of 0 or less keeps the default size.
    if (!control || !designer_)
        return;
    QFont font;
    try {
        font.setFamily(control->designProperty(QStringLiteral("Font.Name")).toString());
        const double size = control->designProperty(QStringLiteral("Font.Size")).toDouble();
        if (size > 0)
            font.setPointSizeF(size);
        font.setBold(control->designProperty(QStringLiteral("Font.Bold")).toBool());
        font.setItalic(control->designProperty(QStringLiteral("Font.Italic")).toBool());
        font.setUnderline(control->designProperty(QStringLiteral("Font.Underline")).toBool());
        font.setStrikeOut(control->designProperty(QStringLiteral("Font.Strikethrough")).toBool());
    } catch (const std::exception&) {
        // a damaged font line: the dialog starts at the default font
    }
    QFontDialog dialog(font, this);
    dialog.setWindowTitle(QStringLiteral("Font"));
    // The dialog runs through the modal port. Cancelling changes nothing.
    if (vb::execModal(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    QVariantMap map;
    map.insert(QStringLiteral("Name"), chosen.family());
    // pointSizeF is not positive for a font sized in pixels, and 8.25 is used then.
    map.insert(QStringLiteral("Size"), chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 8.25);
    map.insert(QStringLiteral("Bold"), chosen.bold());
    map.insert(QStringLiteral("Italic"), chosen.italic());
    map.insert(QStringLiteral("Underline"), chosen.underline());
    map.insert(QStringLiteral("Strikethrough"), chosen.strikeOut());
    try {
        // All six parts go in one setFont call. A refusal shows the message, and the table is not
        // rebuilt here.
        designer_->design().setFont(control, map);
    } catch (const vb::VbError& error) {
        vb::MsgBox(error.description(), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Microsoft Visual Basic"));
    }
}

} // namespace ide
