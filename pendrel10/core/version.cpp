/*
 * Turns a version triple into dotted text with vb::Format padding; the overload without arguments
 * passes this library's own constants.
 */
#include "pendrel10/core/version.h"

#include "platform/core/vbconv.h"

namespace pendrel {

QString versionText(int major, int minor, int revision) {
    return QString::number(major) + u'.' + vb::Format(minor, u"00") + u'.' + vb::Format(revision, u"0000");
}

QString versionText() {
    return versionText(kVersionMajor, kVersionMinor, kVersionRevision);
}

} // namespace pendrel
