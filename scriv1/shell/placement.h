#pragma once
// Window placement: the first showing of a window centres it, later ones restore the rectangle
// stored under the settings key's "Window Positions"; "Windows Loaded" marks the first placing.
#include <QString>

namespace scriv1 {

// A window as placement sees it: its outer rectangle in twips.
class PlacedForm {
public:
    virtual ~PlacedForm() = default;
    virtual double top() const = 0;
    virtual double left() const = 0;
    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual void setTop(double twips) = 0;
    virtual void setLeft(double twips) = 0;
    virtual void setWidth(double twips) = 0;
    virtual void setHeight(double twips) = 0;
    virtual bool isMaximized() const = 0;
};

// Restores the stored rectangle, or centres the window the first time ("Sub SetFormPostion").
void SetFormPostion(PlacedForm& form, const QString& name);
// Stores the rectangle unless the window is maximised ("Sub SaveFormPosition").
void SaveFormPosition(PlacedForm& form, const QString& name);
// Centres the window a little above the middle of the screen ("Sub CenterForm").
void CenterForm(PlacedForm& form);

} // namespace scriv1
