#pragma once
// The resize rules of the windows, in twips, apart from the widgets so they can be checked alone.
// Each takes the outer size the window was given and returns the size it must have (raised to
// its minimum) and where its controls go.
namespace scriv1 {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct MainLayout {
    Size window;
    Size list; // lstTitles
};
// A width under 5145 becomes 5610, not 5145; a height under 2985 becomes 2985.
MainLayout mainLayout(Size outer);

struct StoreLayout {
    Size window;
    Size code;              // txtCode
    int titleTop = 0;       // Label1 and txtTitle
    int titleWidth = 0;     // txtTitle
    int descriptionTop = 0; // Label2 and txtDescription
    int descriptionWidth = 0;
    int buttonsTop = 0;
    int okLeft = 0;
    int cancelLeft = 0;
};
StoreLayout storeLayout(Size outer);

struct PreviewLayout {
    Size window;
    Size code;
    int titleTop = 0;
    int descriptionTop = 0;
    int dateTop = 0;
    int okTop = 0;
    int okLeft = 0;
};
PreviewLayout previewLayout(Size outer);

struct ClipboardLayout {
    Size window;
    Size text; // txtClipboard
    int okLeft = 0;
    int okTop = 0;
};
// A width under 3675 becomes 3625, which is under 3675 again: the window may stay that wide.
ClipboardLayout clipboardLayout(Size outer);

} // namespace scriv1
