/*
 * Turns run-time error numbers into the run-time's descriptions and carries both in one exception,
 * VbError, which the raise functions throw. errorText renders any caught exception as the text a
 * user sees. fileErrorNumber maps an errno from a file-system call to an error number, and
 * raiseFileError throws that number with its standard description.
 */
#include "platform/core/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <new>

namespace vb {

// The lookup uses the number alone; 0, negative and unknown numbers all get the default text, so
// VbError(n) always carries a description.
QString errorDescription(int number) {
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 48: return QStringLiteral("Error in loading DLL");
    case 49: return QStringLiteral("Bad DLL calling convention");
    case 51: return QStringLiteral("Internal error");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 59: return QStringLiteral("Bad record length");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 63: return QStringLiteral("Bad record number");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 74: return QStringLiteral("Can't rename with different drive");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 93: return QStringLiteral("Invalid pattern string");
    case 94: return QStringLiteral("Invalid use of Null");
    case 380: return QStringLiteral("Invalid property value");
    case 383: return QStringLiteral("Property is read-only");
    case 422: return QStringLiteral("Property not found");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("OLE Automation server can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 440: return QStringLiteral("OLE Automation error");
    case 520: return QStringLiteral("Can't empty Clipboard");
    case 521: return QStringLiteral("Can't open Clipboard");
    case 32755: return QStringLiteral("Cancel was selected.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

VbError::VbError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

VbError::VbError(int number) : VbError(number, errorDescription(number)) {}

// A VbError is tested first; a bad_alloc is reported as error 7 with its standard text; any other
// exception's what() is decoded from the local 8-bit encoding.
QString errorText(const std::exception& error) {
    if (const auto* vbError = dynamic_cast<const VbError*>(&error))
        return QStringLiteral("Error %1: %2").arg(vbError->number()).arg(vbError->description());
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Error %1: %2").arg(int(errOutOfMemory)).arg(errorDescription(errOutOfMemory));
    return QString::fromLocal8Bit(error.what());
}

// A null pointer skips the rethrow, and an exception not derived from std::exception is caught by
// the catch-all; both reach the fallback text.
QString errorText(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("an unknown error");
}

void raise(int number) { throw VbError(number); }
void raise(int number, const QString& description) { throw VbError(number, description); }

int fileErrorNumber(int errnum, const QString& path) {
    switch (errnum) {
    // A missing file in a folder that exists is 53; when the parent folder itself is missing it is
    // 76, e.g. "a/b/c.txt" with no "a/b". A relative path is resolved against the current folder.
    // An empty path cannot be told apart and gives 53.
    case ENOENT: {
        if (path.isEmpty())
            return errFileNotFound;
        const QString parent = QFileInfo(path).absolutePath();
        return QFileInfo(parent).isDir() ? errFileNotFound : errPathNotFound;
    }
    case ENOTDIR: return errPathNotFound;
    case EACCES:
    case EPERM: return errPermissionDenied;
    // A read-only file system, a folder where a file was expected, a busy executable and too many
    // links all map to 75.
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ELOOP: return errPathFileAccess;
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF: return errBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return errDiskFull;
    case EIO: return errDeviceIO;
    case EMFILE:
    case ENFILE: return errTooManyFiles;
    case EEXIST: return errFileExists;
    case ENXIO:
    case ENODEV: return errDeviceUnavailable;
    case EXDEV: return errRenameAcrossDrives;
    case ENOMEM: return errOutOfMemory;
    case EOVERFLOW: return errOverflow;
    // Any errno not listed becomes 57, device I/O error.
    default: return errDeviceIO;
    }
}

// The error carries the standard description of the mapped number; the path only guides the
// mapping and does not appear in the message.
void raiseFileError(int errnum, const QString& path) { throw VbError(fileErrorNumber(errnum, path)); }

} // namespace vb
