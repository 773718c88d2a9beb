#pragma once
// The host's object model as add-ins see it. The host owns every object; an add-in holds the
// pointers only between ConnectAddIn and DisconnectAddIn. A failing member throws HostError.
#include "platform/core/vberror.h"

#include <QString>
#include <QVariant>

namespace host {

class HostError : public vb::VbError {
public:
    using vb::VbError::VbError;
};

class HostMenuItems;
class HostSubMenu;
class HostFileEvents;
class HostProject;
class HostComponentList;
class HostComponent;
class HostFormTemplate;
class HostControlTemplates;
class HostControlTemplate;
class HostWindows;
class IdeHelper;
class FormHelper;
class PathHelper;

// What the host calls on a handler connected with ConnectEvents.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void AfterClick() {}
    virtual void AfterAddFile(const QString& fileName) { (void)fileName; }
};

// A line or a cascading sub-menu in a host menu.
class HostMenuEntry {
public:
    virtual ~HostMenuEntry() = default;
    virtual QString Caption() const = 0;
    virtual HostMenuItems* Parent() = 0;
};

class HostMenuLine : public HostMenuEntry {
public:
    virtual long ConnectEvents(EventHandler* handler) = 0;
    virtual void DisconnectEvents(long connectionId) = 0;
    virtual QString HelpFilePath() const = 0;
    virtual void SetHelpFilePath(const QString& path) = 0;
    virtual long HelpContextNumber() const = 0;
    virtual void SetHelpContextNumber(long topic) = 0;
};

class HostMenuItems {
public:
    virtual ~HostMenuItems() = default;
    virtual HostMenuLine* Add(const QString& caption) = 0;
    virtual HostSubMenu* AddSubMenu(const QString& caption) = 0;
    virtual void Remove(HostMenuEntry* item) = 0;
    virtual long Count() const = 0;
    virtual HostMenuEntry* Item(long index) = 0; // 0-based
};

class HostSubMenu : public HostMenuEntry {
public:
    virtual HostMenuItems* MenuItems() = 0;
};

class HostFileEvents {
public:
    virtual ~HostFileEvents() = default;
    virtual long ConnectEvents(EventHandler* handler) = 0;
    virtual void DisconnectEvents(long connectionId) = 0;
};

class HostComponent {
public:
    virtual ~HostComponent() = default;
    virtual QString Name() const = 0;
};

class HostComponentList {
public:
    virtual ~HostComponentList() = default;
    virtual long Count() const = 0;
    virtual HostComponent* Item(long index) = 0;          // 0-based
    virtual HostComponent* Item(const QString& name) = 0; // by name, without regard to case
};

class HostControlTemplate {
public:
    virtual ~HostControlTemplate() = default;
    virtual QString ClassName() const = 0;
    virtual QVariant Property(const QString& name) const = 0;
    virtual void SetProperty(const QString& name, const QVariant& value) = 0;
};

class HostControlTemplates {
public:
    virtual ~HostControlTemplates() = default;
    virtual HostControlTemplate* Add(const QString& className) = 0;
    virtual long Count() const = 0;
    virtual HostControlTemplate* Item(long index) = 0;
};

// A form in design. Its name is the design property "Name". HostComponent is a virtual base so an
// implementation may share one component class between forms and modules: reach a form from a
// HostComponent* with dynamic_cast.
class HostFormTemplate : public virtual HostComponent {
public:
    virtual void InsertFile(const QString& path) = 0;
    virtual QVariant Property(const QString& name) const = 0;
    virtual void SetProperty(const QString& name, const QVariant& value) = 0;
    virtual HostControlTemplates* ControlTemplates() = 0;
};

class HostProject {
public:
    virtual ~HostProject() = default;
    virtual HostFormTemplate* AddFormTemplate() = 0;
    virtual HostComponentList* CurrentComponents() = 0;
    virtual HostComponentList* AllComponents() = 0;
    virtual QString ProjectFileName() const = 0; // "" when never saved
};

class HostInstance {
public:
    virtual ~HostInstance() = default;
    virtual HostSubMenu* AddInMenu() = 0;
    virtual HostProject* ActiveProject() = 0; // raises HostError when no project is open
    virtual HostFileEvents* FileEventSource() = 0;
    // The host's window and menu functions and its helper services (our binding's own members).
    virtual HostWindows* Windows() = 0;
    virtual IdeHelper* Ide() = 0;
    virtual FormHelper* Forms() = 0;
    virtual PathHelper* Paths() = 0;
};

// ---- Add-ins -------------------------------------------------------------------------------
enum DisconnectMode : int { vbext_dm_HostShutdown = 0, vbext_dm_UserShutdown = 1 };

class AddIn {
public:
    virtual ~AddIn() = default;
    virtual void ConnectAddIn(HostInstance* instance) = 0;
    virtual void DisconnectAddIn(int mode) = 0;
};

} // namespace host
