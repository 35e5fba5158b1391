// The print system over CUPS: destinations, their capabilities and job
// submission through libcups. This is the only file that includes the CUPS
// headers; everything else sees the PrintSystem interface.
#include "platform/print_system.h"

#include <cups/cups.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace vistel::platform {

namespace {

// Fetches the destination list from the default server when it is built and frees it when it is
// destroyed. Copying is deleted so the array is freed exactly once. Each Destinations or Describe
// call builds a fresh list, so every answer reflects the server's state at that moment.
struct DestList {
    cups_dest_t* dests = nullptr;
    int count = 0;
    DestList() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~DestList() { cupsFreeDests(count, dests); }
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
    cups_dest_t* find(const std::string& name) const {
        // A null instance name matches the queue itself, not one of its instances; an unknown name
        // gives null.
        return cupsGetDest(name.c_str(), nullptr, count, dests);
    }
};

struct DestInfo {
    // Null when the server returns no details; Describe checks this before any capability query.
    cups_dinfo_t* info;
    explicit DestInfo(cups_dest_t* dest) : info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {}
    ~DestInfo() { cupsFreeDestInfo(info); }
    DestInfo(const DestInfo&) = delete;
    DestInfo& operator=(const DestInfo&) = delete;
};

// A missing option gives an empty string, so unset fields stay empty rather than null.
std::string OptionValue(const cups_dest_t* dest, const char* name) {
    const char* v = cupsGetOption(name, dest->num_options, dest->options);
    return v ? std::string(v) : std::string();
}

// Collects every non-empty string value of an IPP attribute; a null attribute, meaning it is
// unsupported or has no default, gives an empty list.
std::vector<std::string> Keywords(ipp_attribute_t* attr) {
    std::vector<std::string> out;
    if (attr == nullptr) return out;
    const int n = ippGetCount(attr);
    for (int i = 0; i < n; ++i) {
        const char* s = ippGetString(attr, i, nullptr);
        if (s != nullptr && *s != '\0') out.emplace_back(s);
    }
    return out;
}

std::string FirstKeyword(ipp_attribute_t* attr) {
    auto k = Keywords(attr);
    return k.empty() ? std::string() : k.front();
}

class CupsPrintSystem final : public PrintSystem {
public:
    // defaultIndex counts positions in the returned names after instances are skipped, and is -1
    // when none is the default. Example: destinations a, a/draft, b (default) give names [a, b]
    // and defaultIndex 1.
    std::vector<std::string> Destinations(int& defaultIndex) override {
        DestList list;
        std::vector<std::string> names;
        defaultIndex = -1;
        for (int i = 0; i < list.count; ++i) {
            const cups_dest_t& d = list.dests[i];
            if (d.instance != nullptr) continue; // instances share their queue's settings
            if (d.is_default) defaultIndex = static_cast<int>(names.size());
            names.emplace_back(d.name);
        }
        return names;
    }

    std::optional<DestinationInfo> Describe(const std::string& name) override {
        DestList list;
        cups_dest_t* dest = list.find(name);
        if (dest == nullptr) return std::nullopt;
        DestInfo di(dest);
        DestinationInfo out;
        out.name = name;
        out.port = OptionValue(dest, "device-uri");
        out.makeAndModel = OptionValue(dest, "printer-make-and-model");
        // A queue with a driver description keeps it under the server's ppd
        // folder named after the queue; driverless queues have only a model.
        const std::filesystem::path ppd = std::filesystem::path("/etc/cups/ppd") / (name + ".ppd");
        std::error_code ec;
        // The error_code overload never throws; an error checking the ppd path counts as no ppd,
        // and the make and model stand in.
        out.driver = std::filesystem::exists(ppd, ec) ? ppd.string() : out.makeAndModel;
        if (di.info == nullptr) return out; // the server gave no details: defaults stay

        for (const std::string& media : Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, di.info, "media"))) {
            // The custom_min_/custom_max_ entries bound a custom-size range rather than naming a
            // paper, so they only set the flag.
            if (media.rfind("custom_min_", 0) == 0 || media.rfind("custom_max_", 0) == 0) {
                out.customSizes = true;
                continue;
            }
            cups_size_t size{};
            // Media whose dimensions the server cannot resolve are left out; libcups gives the
            // sizes and margins in hundredths of a millimetre.
            if (!cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, di.info, media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size))
                continue;
            if (size.width <= 0 || size.length <= 0) continue;
            out.media.push_back({media, size.width, size.length, size.left, size.top, size.right, size.bottom});
        }
        // Empty when the server names no default media.
        out.defaultMedia = FirstKeyword(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, di.info, "media"));

        out.mediaSources = Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, di.info, "media-source"));
        out.defaultMediaSource = FirstKeyword(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, di.info, "media-source"));

        if (ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, di.info, "printer-resolution")) {
            ipp_res_t units{};
            int y = 0;
            const int x = ippGetResolution(res, 0, &y, &units);
            if (x > 0 && y > 0) {
                // Dots per centimetre are rare but legal.
                out.resolutionX = units == IPP_RES_PER_CM ? static_cast<int>(x * 2.54 + 0.5) : x;
                out.resolutionY = units == IPP_RES_PER_CM ? static_cast<int>(y * 2.54 + 0.5) : y;
            }
        }
        if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, di.info, "copies")) {
            // A range supplies its upper bound, for example 1-999 gives 999; a single integer is
            // used as it is; anything not positive becomes 1.
            int upper = 1;
            if (ippGetValueTag(copies) == IPP_TAG_RANGE) ippGetRange(copies, 0, &upper);
            else upper = ippGetInteger(copies, 0);
            out.maxCopies = upper > 0 ? upper : 1;
        }
        if (ipp_attribute_t* copies = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, di.info, "copies")) {
            const int n = ippGetInteger(copies, 0);
            out.defaultCopies = n > 0 ? n : 1;
        }
        for (const std::string& mdh :
             Keywords(cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, di.info, "multiple-document-handling"))) {
            // Collation counts as supported only when the collated-copies value is listed.
            if (mdh == "separate-documents-collated-copies") out.collateSupported = true;
        }
        // Orientation counts as supported whenever the attribute exists, whatever values it lists.
        out.orientationSupported =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, di.info, "orientation-requested") != nullptr;
        if (ipp_attribute_t* o = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, di.info, "orientation-requested")) {
            // Only an enum default is read; a default of any other type leaves defaultLandscape as
            // it was.
            if (ippGetValueTag(o) == IPP_TAG_ENUM) out.defaultLandscape = ippGetInteger(o, 0) == IPP_ORIENT_LANDSCAPE;
        }
        return out;
    }

    int Submit(const std::string& destination, const std::string& pdfPath, const PrintJobOptions& o) override {
        cups_option_t* options = nullptr;
        int n = 0;
        // cupsAddOption grows the array and returns the new count; n must travel with options
        // until cupsFreeOptions.
        n = cupsAddOption("document-format", "application/pdf", n, &options);
        // A copy count of zero or less is sent as 1.
        n = cupsAddIntegerOption("copies", o.copies > 0 ? o.copies : 1, n, &options);
        // Collation matters only for more than one copy, so the option is sent only then.
        if (o.copies > 1) {
            n = cupsAddOption("multiple-document-handling",
                              o.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                              n, &options);
        }
        if (!o.media.empty()) n = cupsAddOption("media", o.media.c_str(), n, &options);
        if (!o.mediaSource.empty()) n = cupsAddOption("media-source", o.mediaSource.c_str(), n, &options);
        // The spooled PDF pages already have the page's orientation; saying it
        // again tells the server not to rotate them to fit.
        n = cupsAddOption("orientation-requested", o.landscape ? "4" : "3", n, &options);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, destination.c_str(), pdfPath.c_str(),
                                       o.title.empty() ? "Vistel" : o.title.c_str(), n, options);
        // Freed before the job result is checked, so the throwing path leaks nothing.
        cupsFreeOptions(n, options);
        // A job id of 0 means the server refused the job; the message carries cupsLastErrorString.
        if (job <= 0) {
            throw PrinterError("Druckauftrag an \"" + destination + "\" abgewiesen: " + cupsLastErrorString());
        }
        return job;
    }

    int ActiveJobCount(const std::string& destination) override {
        cups_job_t* jobs = nullptr;
        // With myjobs set to 0, active jobs from all users are counted; the job array is freed at
        // once because only the count is used, and an error count below 0 is reported as 0.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, destination.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        return n < 0 ? 0 : n;
    }
};

// Guards the shared slot so that lazy creation and replacement from different threads do not race.
std::mutex& SystemMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<PrintSystem>& SystemSlot() {
    // Filled with a CUPS system on the first CurrentPrintSystem call. Holders of an earlier
    // shared_ptr keep the old system alive after a replacement.
    static std::shared_ptr<PrintSystem> slot;
    return slot;
}

} // namespace

// Returns a new instance on each call, separate from the shared slot.
std::shared_ptr<PrintSystem> MakeCupsPrintSystem() { return std::make_shared<CupsPrintSystem>(); }

std::shared_ptr<PrintSystem> CurrentPrintSystem() {
    std::lock_guard lock(SystemMutex());
    auto& slot = SystemSlot();
    if (!slot) slot = MakeCupsPrintSystem();
    return slot;
}

void SetCurrentPrintSystem(std::shared_ptr<PrintSystem> system) {
    std::lock_guard lock(SystemMutex());
    // Passing null makes the next CurrentPrintSystem call create a fresh CUPS system.
    SystemSlot() = std::move(system);
}

} // namespace vistel::platform
