#pragma once
// The ANSI code page of the files the suite reads and writes. Windows-1252 unless the setting
// VBSUITE_CODEPAGE names another single-byte page (for example "windows-1250" or "ISO-8859-15").
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vb {

class AnsiCodec {
public:
    // The process-wide codec, chosen from VBSUITE_CODEPAGE on first use.
    static const AnsiCodec& system();

    explicit AnsiCodec(const QByteArray& name = "windows-1252");
    QString decode(QByteArrayView bytes) const;
    // Characters the page cannot hold become '?'.
    QByteArray encode(QStringView text) const;
    const QByteArray& name() const { return name_; }

private:
    QByteArray name_;
    char16_t toUnicode_[256];
};

inline QString fromAnsi(QByteArrayView bytes) { return AnsiCodec::system().decode(bytes); }
inline QByteArray toAnsi(QStringView text) { return AnsiCodec::system().encode(text); }

} // namespace vb
