// Errors that the handler guard turns into the standard error box.
#pragma once

#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// A statement or connection that failed; the text is the driver's, the code SQLite's primary
// result code (-1 when the failure did not come from the driver).
class DbError : public AppError
{
public:
    explicit DbError(const QString &text, int code = -1) : AppError(text), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// A file that could not be read or written.
class FileError : public AppError
{
public:
    using AppError::AppError;
};
