#pragma once
// The core speaks std::string in UTF-8; the windows show QString.
#include <QString>
#include <string>

namespace rivo::ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace rivo::ui
