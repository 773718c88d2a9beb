#pragma once
// VB run-time errors: one exception type carrying the error number and its description.
#include <QString>
#include <exception>
#include <stdexcept>

namespace vb {

// Error numbers used across the suite.
enum VbErrorNumber : int {
    errInvalidCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscript = 9,
    errTypeMismatch = 13,
    errBadFileName = 52,
    errFileNotFound = 53,
    errBadFileMode = 54,
    errFileAlreadyOpen = 55,
    errDeviceIO = 57,
    errFileExists = 58,
    errDiskFull = 61,
    errBadRecordNumber = 63,
    errInputPastEnd = 62,
    errTooManyFiles = 67,
    errDeviceUnavailable = 68,
    errPermissionDenied = 70,
    errDiskNotReady = 71,
    errRenameAcrossDrives = 74,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidPropertyValue = 380,
    errPropertyReadOnly = 383,
    errPropertyNotFound = 422,
    errObjectRequired = 424,
    errCantCreateObject = 429,
    errNoSuchMember = 438,
    errAutomation = 440,
    errClipboardEmpty = 520,
    errClipboardOpen = 521,
    errCancel = 32755,
};

// The run-time's own description for an error number ("Application-defined or object-defined error"
// for numbers it does not know).
QString errorDescription(int number);

class VbError : public std::runtime_error {
public:
    VbError(int number, const QString& description);
    explicit VbError(int number); // with the standard description
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }

private:
    int number_;
    QString description_;
};

// The text a user sees for any failure: "Error <number>: <description>" for a run-time error (an
// exhausted memory is error 7), what() of any other exception, "an unknown error" for anything else.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const QString& description);

// Maps an errno value from a file-system call to the run-time's error number. `path` lets an
// ENOENT be told apart: a missing file (53) or a missing folder on the way (76).
int fileErrorNumber(int errnum, const QString& path = {});
[[noreturn]] void raiseFileError(int errnum, const QString& path = {});

} // namespace vb
