#pragma once
// Face names that pages ask for, resolved to faces this machine has with the
// same metrics where one exists: Arial → Liberation Sans and so on. Some
// names fontconfig resolves badly ("MS Sans Serif" falls to DejaVu Sans, whose
// widths differ), so the mapping is ours.

#include <QFont>
#include <QString>

#include <cstdint>

namespace vistel::emf_qt {

// The family to draw `face` with; `pitchAndFamily` is the LOGFONT byte used when
// the face is unknown here (roman → serif, modern or fixed pitch → mono).
QString SubstituteFace(const QString& face, std::uint8_t pitchAndFamily = 0);

} // namespace vistel::emf_qt
