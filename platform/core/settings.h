#pragma once
// The per-user settings store of the run-time (GetSetting / SaveSetting): one INI file per
// application under <configRoot>/settings/, sections and keys as given.
#include <QString>

namespace vb {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
// Raises the run-time's file errors when the store cannot be written.
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& appName, const QString& section = {}, const QString& key = {});
QString settingsFile(const QString& appName);

} // namespace vb
