// sample-report-maker OUT.brp: records a 3-page sample report of our own
// through the report printer — a title, a few lines of text in Arial, a table
// with lines and a total — and saves it as a report file.
#include "platform/memory_print_system.h"
#include "platform/printer.h"
#include "reportprinter/qr_printer.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {

using vistel::emf::Brush;
using vistel::emf::BrushStyle;
using vistel::emf::Canvas;
using vistel::emf::Font;
using vistel::emf::Pen;
using vistel::emf::TextAlign;
using vistel::reportprinter::TQRPrinter;

// quantity is the amount for page 1; Table multiplies it by the page number. cents is the unit
// price.
struct Row {
    const char* article;
    const char* text;
    int quantity;
    int cents;
};

constexpr Row kRows[] = {
    {"10-4711", "Schrauben M4, verzinkt", 500, 4},     {"10-4712", "Muttern M4", 500, 3},
    {"22-0815", "Winkel 40 x 40 mm", 24, 89},          {"22-0816", "Winkel 60 x 60 mm", 12, 129},
    {"31-1001", "Holzleim 500 g", 6, 549},             {"31-1002", "Schleifpapier K120", 50, 35},
    {"40-2000", "Arbeitshandschuhe Gr. 9", 10, 279},   {"40-2001", "Schutzbrille klar", 5, 649},
    {"52-3300", "Kabelbinder 200 mm (100 St.)", 4, 399}, {"52-3301", "Isolierband schwarz", 8, 119},
};

// Splits cents into euros and two-digit cents with a comma; for example, 12345 gives "123,45 EUR".
std::string Money(long cents) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld,%02ld EUR", cents / 100, cents % 100);
    return buf;
}

// Coordinates are in the report's own units, and the printer converts them to device coordinates.
// The alignment stays set on the canvas for later text, so every call sets it again.
void Text(TQRPrinter& p, Canvas& c, double x, double y, const std::string& s, TextAlign align = TextAlign::Left) {
    c.setTextAlign(align);
    c.textOut(p.ToDeviceX(x), p.ToDeviceY(y), s);
}

void Line(TQRPrinter& p, Canvas& c, double x1, double y1, double x2, double y2) {
    c.moveTo(p.ToDeviceX(x1), p.ToDeviceY(y1));
    c.lineTo(p.ToDeviceX(x2), p.ToDeviceY(y2));
}

Font Arial(int points, bool bold = false) {
    Font f;
    f.name = "Arial";
    f.size = points;
    f.bold = bold;
    return f;
}

// The page count in "Seite N von 3" is fixed and must match the three pages that Record draws.
void PageHeader(TQRPrinter& p, Canvas& c, int page) {
    c.setBrush({vistel::emf::kWhite, BrushStyle::Clear});
    c.setFont(Arial(18, true));
    Text(p, c, 200, 200, "Lieferübersicht Werkstattbedarf");
    c.setFont(Arial(10));
    Text(p, c, 200, 330, "Vistel Beispielbericht, erstellt mit dem Berichtsdrucker");
    Text(p, c, 1900, 330, "Seite " + std::to_string(page) + " von 3", TextAlign::Right);
    c.setPen({vistel::emf::kBlack, 3});
    Line(p, c, 200, 420, 1900, 420);
}

// Draws a header row, then one row per kRows entry, adding each row's amount into total, then the
// grid. Example: on page 2 the first row has quantity 500 × 2 = 1000 and amount 1000 × 4 = 4000
// cents, shown as "40,00 EUR".
void Table(TQRPrinter& p, Canvas& c, int page, long& total) {
    const double top = 520, rowHeight = 70;
    const double cols[] = {200, 450, 1150, 1450, 1900};
    c.setFont(Arial(10, true));
    Text(p, c, 220, top + 15, "Artikel");
    Text(p, c, 470, top + 15, "Bezeichnung");
    Text(p, c, 1430, top + 15, "Menge", TextAlign::Right);
    Text(p, c, 1880, top + 15, "Betrag", TextAlign::Right);
    c.setFont(Arial(10));
    // Row 0 is the header, so data rows start at 1. After the loop r is 11, so bottom = 520 + 11 ×
    // 70 = 1290.
    int r = 1;
    for (const Row& row : kRows) {
        const double y = top + r * rowHeight;
        const int quantity = row.quantity * page; // each delivery a little larger
        const long amount = long(quantity) * row.cents;
        total += amount;
        Text(p, c, 220, y + 15, row.article);
        Text(p, c, 470, y + 15, row.text);
        Text(p, c, 1430, y + 15, std::to_string(quantity), TextAlign::Right);
        Text(p, c, 1880, y + 15, Money(amount), TextAlign::Right);
        ++r;
    }
    c.setPen({vistel::emf::kBlack, 1});
    const double bottom = top + r * rowHeight;
    // i runs from 0 to r inclusive, drawing 12 horizontal lines that bound the header and the ten
    // data rows. The five column positions draw the vertical lines that separate four columns.
    for (int i = 0; i <= r; ++i) Line(p, c, cols[0], top + i * rowHeight, cols[4], top + i * rowHeight);
    for (double x : cols) Line(p, c, x, top, x, bottom);
}

// Every page calls NewPage before its canvas is fetched, and all drawing happens between
// StartRecording and FinishRecording. total starts at zero on each page and is added into grand,
// which only page 3 prints.
void Record(TQRPrinter& p) {
    long grand = 0;
    p.StartRecording();
    for (int page = 1; page <= 3; ++page) {
        p.NewPage();
        Canvas& c = *p.Canvas();
        PageHeader(p, c, page);
        long total = 0;
        Table(p, c, page, total);
        grand += total;
        c.setFont(Arial(11, true));
        // The page total at y 1400 sits below the table, whose bottom edge is at 1290.
        Text(p, c, 1450, 1400, "Summe Seite " + std::to_string(page) + ":", TextAlign::Right);
        Text(p, c, 1880, 1400, Money(total), TextAlign::Right);
        c.setFont(Arial(10));
        Text(p, c, 200, 1600, "Die Preise verstehen sich zuzüglich Versandkosten.");
        Text(p, c, 200, 1680, "Lieferung frei Haus ab 50,00 EUR Bestellwert.");
        if (page == 3) {
            c.setPen({vistel::emf::kBlack, 3});
            Line(p, c, 1100, 1780, 1900, 1780);
            c.setFont(Arial(12, true));
            Text(p, c, 1450, 1820, "Gesamtsumme:", TextAlign::Right);
            Text(p, c, 1880, 1820, Money(grand), TextAlign::Right);
        }
    }
    p.FinishRecording();
}

} // namespace

// Exits with 2 on a wrong argument count, or with 1 and the exception message if recording or
// saving throws.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-report-maker OUT.brp\n");
        return 2;
    }
    // Needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The sample does not depend on the printers of this machine: it is
    // recorded for an A4 office printer at 600 dpi with 4 mm margins.
    auto system = std::make_shared<vistel::platform::MemoryPrintSystem>();
    system->AddDestination(vistel::platform::MemoryPrintSystem::OfficePrinter("Sample"), true);
    // The memory system and the reset of the application printer both come before the TQRPrinter
    // is constructed inside the try block.
    vistel::platform::SetCurrentPrintSystem(system);
    vistel::platform::ResetApplicationPrinter();
    try {
        TQRPrinter printer;
        printer.SetJobTitle("Lieferübersicht");
        Record(printer);
        printer.SaveReportFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample-report-maker: %s\n", e.what());
        return 1;
    }
    return 0;
}
