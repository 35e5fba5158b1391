#pragma once
// The start window's background picture (640 × 480, 24-bit) and the program
// icon, both drawn by the program itself.

#include <QIcon>
#include <QImage>

namespace vistel::app {

QImage StartPicture();
QIcon ProgramIcon();

} // namespace vistel::app
