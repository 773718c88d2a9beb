/*
 * Gives the headless host its single project and forwards code insertion, code lookup and path
 * calls to the shared helpers, while progress calls do nothing. loadProject opens the new project
 * before closing the old one, so an open that fails leaves the old project in place.
 */
#include "shared/vbproject/headless_host.h"

namespace vbproject {

// machinery_ is declared before addInMenu_, so it is already built when its addMenu is called
// here.
HeadlessHost::HeadlessHost() : addInMenu_(machinery_.addMenu(QStringLiteral("&Add-Ins"))) {}

HeadlessHost::~HeadlessHost() = default;

Project* HeadlessHost::loadProject(const QString& path) {
    std::unique_ptr<Project> loaded = Project::open(path);
    if (project_)
        project_->close();
    project_ = std::move(loaded);
    return project_.get();
}

host::HostProject* HeadlessHost::ActiveProject() {
    if (!project_)
        throw host::HostError(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_.get();
}

void HeadlessHost::ShowCode(const QString& component, const QString& procedureHeader) {
    // With no project open, locateCode finds no component and raises its invalid-call error.
    locateCode(project_.get(), component, procedureHeader);
}

void HeadlessHost::InsertCode(const QString& code, host::HostComponent* component) {
    insertCode(project_.get(), component, code);
}

QString HeadlessHost::JoinPath(const QString& folder, const QString& fileName) {
    return host::joinPath(folder, fileName);
}

QString HeadlessHost::TempFilePath() {
    // tempFiles_ hands out each new name, in a folder that goes with the host.
    return tempFiles_.next();
}

} // namespace vbproject
