#pragma once

#include <QString>

#include <ostream>

// QString in GoogleTest's failure messages, as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
