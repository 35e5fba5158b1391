// vistel-convert info FILE.brp: the header and where each page lives.
#include "store/page_list.h"
#include "verb.h"

#include <cmath>
#include <cstdio>

namespace {

// Header dates count days from 30 December 1899, the time of day as fraction.
std::string FormatDate(double days) {
    // Values that are not finite or lie outside the accepted day range print as invalid rather
    // than being converted.
    if (!std::isfinite(days) || days < -693593 || days > 2958466) return "invalid";
    const auto msTotal = static_cast<long long>(std::llround(days * 86400000.0));
    long long day = msTotal / 86400000;
    long long ms = msTotal % 86400000;
    // Division truncates toward zero, so a negative value leaves a negative remainder: for -0.25
    // days, msTotal is -21600000, day is 0 and ms is -21600000, which becomes day -1 at 64800000
    // ms, 18:00 on the day before.
    if (ms < 0) {
        ms += 86400000;
        --day;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    long long z = day - 25569 + 719468;
    // Shifting a negative z down by 146096 before dividing makes era round toward minus infinity,
    // so doe stays between 0 and 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60);
    return text;
}

int RunInfo(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vistel-convert info FILE.brp\n");
        return 2;
    }
    vistel::store::TQRPageList list;
    list.OpenReportFile(args[0]);
    const auto header = list.Header();
    std::printf("file: %s\n", args[0].c_str());
    std::printf("pages: %d\n", list.PagesStored());
    std::printf("date: %s\n", FormatDate(header.Date).c_str());
    std::printf("coded: %s (header byte 21 = %u)\n", list.Compressed() ? "yes" : "no", header.CodedFlag);
    // RecordInfo takes page numbers from 1 up to PagesStored; the coded size is printed only for
    // compressed files.
    for (std::int32_t n = 1; n <= list.PagesStored(); ++n) {
        const auto info = list.RecordInfo(n);
        std::printf("page %d: record at %lld, %lld bytes; EMF %lld bytes", n, static_cast<long long>(info.Offset),
                    static_cast<long long>(info.RecordLength), static_cast<long long>(info.PageSize));
        if (list.Compressed()) std::printf(", coded %lld bytes", static_cast<long long>(info.CodedSize));
        std::printf("\n");
    }
    return 0;
}

const vistel::convert::Verb kInfo{{"info", "info FILE.brp",
                                   "page count, header date, coded flag, each page's record offset and sizes", &RunInfo}};

} // namespace
