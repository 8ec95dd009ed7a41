// One table lists every setting with its key, kind and member; reading the file, the overrides
// and the help text all work from it, so a new setting is one member and one row.
#include "src/configuration/viewer_settings.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "src/configuration/constant_strings.h"
#include "src/logging/redaction.h"
#include "src/records/json_serializable.h"

namespace orvana {
namespace {

// A setting's kind picks the check its value must pass and the word that names it in the help
// text. Url and Page accept the same addresses, but a Url gets a closing slash because names are
// appended to it, while a Page is kept exactly as written.
enum class Kind { Url, Page, Folder, Seconds, Scale, Text, File, Switch };

// Each row sets exactly one of the three member pointers. The loaders and Describe() test `flag`,
// then `number`, and otherwise use `text` without a check, so a row with none set would go through
// a null member pointer. `flag` stands last so that the other rows can leave it out of their
// initialiser.
struct Entry {
    std::string_view key;
    Kind kind;
    std::string ViewerSettings::*text = nullptr;  // every kind but Seconds, Scale and Switch
    double ViewerSettings::*number = nullptr;     // Seconds and Scale
    std::string_view meaning;
    bool ViewerSettings::*flag = nullptr;  // Switch
};

// Built on the first call and never changed afterwards, so pointers to its rows stay valid for the
// rest of the run. Describe() lists the settings in this row order.
const std::vector<Entry>& Table() {
    static const std::vector<Entry> table = {
        {"cloudFunctionBaseUrl", Kind::Url, &ViewerSettings::cloudFunctionBaseUrl, nullptr,
         "base address of the cloud functions; a function's name is appended"},
        {"videoFunctionBaseUrl", Kind::Url, &ViewerSettings::videoFunctionBaseUrl, nullptr,
         "base address of the video cloud function \"getMP4URL\""},
        {"storageBaseUrl", Kind::Url, &ViewerSettings::storageBaseUrl, nullptr,
         "base address of the storage bucket (scene documents, media, archives, status)"},
        {"signInBaseUrl", Kind::Url, &ViewerSettings::signInBaseUrl, nullptr,
         "base address of the sign-in service"},
        {"archiveBuildFolder", Kind::Folder, &ViewerSettings::archiveBuildFolder, nullptr,
         "folder of the asset archive set built for this viewer, under the archive folder"},
        {"archiveStallSeconds", Kind::Seconds, nullptr, &ViewerSettings::archiveStallSeconds,
         "how long an archive download may stall before the viewer gives up"},
        {"connectTimeoutSeconds", Kind::Seconds, nullptr, &ViewerSettings::connectTimeoutSeconds,
         "how long any request may take to reach its server (lookup, connection, TLS)"},
        {"requestStallSeconds", Kind::Seconds, nullptr, &ViewerSettings::requestStallSeconds,
         "how long any request may move (almost) no bytes before it fails"},
        {"ViewerLogger.testToken", Kind::Text, &ViewerSettings::viewerLoggerTestToken, nullptr,
         "bearer token of the log posts to \"viewerPostLog\""},
        {"caFile", Kind::File, &ViewerSettings::caFile, nullptr,
         "extra CA certificates (PEM) trusted for TLS, besides the system's"},
        {"googleClientId", Kind::Text, &ViewerSettings::googleClientId, nullptr,
         "OAuth 2.0 client id of the viewer at the Google identity provider"},
        {"googleAuthorizationUrl", Kind::Page, &ViewerSettings::googleAuthorizationUrl, nullptr,
         "the identity provider's authorization address, opened in the system browser"},
        {"googleTokenUrl", Kind::Page, &ViewerSettings::googleTokenUrl, nullptr,
         "the identity provider's token address, where the sign-in code is exchanged"},
        {"pushBaseUrl", Kind::Url, &ViewerSettings::pushBaseUrl, nullptr,
         "base address of the push message channel (long polling)"},
        {"internetProbeUrl", Kind::Page, &ViewerSettings::internetProbeUrl, nullptr,
         "a plain HTTP page read to learn whether the internet can be reached"},
        {"VersionChecker.device", Kind::Text, &ViewerSettings::viewerDevice, nullptr,
         "the device kind whose newest viewer version is asked for"},
        {"VersionChecker.packageId", Kind::Text, &ViewerSettings::storePackageId, nullptr,
         "the application's package id on the store page offered for updates"},
        {"bluetoothSettingsCommand", Kind::Text, &ViewerSettings::bluetoothSettingsCommand, nullptr,
         "command that opens the desktop's Bluetooth settings; words split at spaces, no shell"},
        {"profilePictureUrlTemplate", Kind::Text, &ViewerSettings::profilePictureUrlTemplate,
         nullptr,
         "address of a user's profile picture; {storage} is the storage base, {uid} the user id"},
        {"videoStreamResolver", Kind::Text, &ViewerSettings::videoStreamResolver, nullptr,
         "how video links become stream addresses: \"backend\" (getMP4URL) or \"command\""},
        {"videoResolverCommand", Kind::Text, &ViewerSettings::videoResolverCommand, nullptr,
         "the program (and its options) that prints a video link's stream address"},
        {"interfaceScale", Kind::Scale, nullptr, &ViewerSettings::interfaceScale,
         "the window's texts and controls at this size (0.5 to 2), before its zoom keys"},
        {"showDiagnostics", Kind::Switch, nullptr, nullptr,
         "show the developer diagnostics (log mirror, debug texts, frame rate) from the start",
         &ViewerSettings::showDiagnostics},
    };
    return table;
}

// The one process-wide copy of the settings. Writers assign a whole new value to it, so references
// handed out by Current() stay valid and see the change. There is no lock, so a change must not
// overlap with a read on another thread.
ViewerSettings& CurrentSettingsSlot() {
    static ViewerSettings settings;
    return settings;
}

// Keys match exactly, including case and the dots in names such as "VersionChecker.device". An
// unknown key gives null, which both loaders turn into an error.
const Entry* FindEntry(std::string_view key) {
    for (const Entry& entry : Table()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Returns false in every case, so a check can report and leave in one statement. `error` may be
// null when the caller wants only the result.
bool Refuse(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// The switch has no default, so a compiler can warn when a new kind lacks a name; the last return
// only covers values outside the enumeration.
std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::Url:
            return "url";
        case Kind::Page:
            return "page";
        case Kind::Folder:
            return "folder";
        case Kind::Seconds:
            return "seconds";
        case Kind::Scale:
            return "scale";
        case Kind::Text:
            return "text";
        case Kind::File:
            return "file";
        case Kind::Switch:
            return "switch";
    }
    return "text";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Checks and normalises a text value of the entry's kind into `settings`.
bool StoreText(const Entry& entry, std::string value, ViewerSettings& settings,
               std::string* error) {
    const std::string name = "setting \"" + std::string(entry.key) + "\"";
    switch (entry.kind) {
        case Kind::Url:
            // Passing this test also proves the value is not empty, which the call to back() below
            // relies on.
            if (!StartsWithNoCase(value, "http://") && !StartsWithNoCase(value, "https://"))
                return Refuse(error, name + " must be an http:// or https:// address");
            if (value.find_first_of(" \t\r\n") != std::string::npos)
                return Refuse(error, name + " must not contain blanks");
            if (value.back() != '/')
                value.push_back('/');
            break;
        case Kind::Page:
            if (!StartsWithNoCase(value, "http://") && !StartsWithNoCase(value, "https://"))
                return Refuse(error, name + " must be an http:// or https:// address");
            if (value.find_first_of(" \t\r\n") != std::string::npos)
                return Refuse(error, name + " must not contain blanks");
            break;
        case Kind::Folder:
            // The empty test must come first, since front() and back() need at least one
            // character. Two dots are refused anywhere in the name, so "a..b" fails as well as
            // "../a".
            if (value.empty() || value.front() == '/' || value.find('\\') != std::string::npos ||
                value.find("..") != std::string::npos ||
                value.find_first_of("?# \t\r\n") != std::string::npos) {
                return Refuse(error, name +
                                         " must be a relative folder name (no \"..\", no leading "
                                         "\"/\", no blanks, \"?\" or \"#\")");
            }
            // "v2" is stored as "v2/", the same form as the default "v1/".
            if (value.back() != '/')
                value.push_back('/');
            break;
        case Kind::File:
            // An empty value skips the file checks and means that no file is set, which lets an
            // override clear a file named earlier.
            if (!value.empty()) {
                std::error_code unreadable;
                // The error_code overloads return false instead of throwing. A path that cannot be
                // examined therefore falls through to the "no such file" message below.
                if (std::filesystem::is_directory(value, unreadable))
                    return Refuse(error, name + ": " + value + " is a directory, not a file");
                if (!std::filesystem::is_regular_file(value, unreadable))
                    return Refuse(error, name + ": no such file " + value);
                // Comparing member pointers ties the certificate check to this one setting;
                // another row of kind File would only have to name a regular file.
                if (entry.text == &ViewerSettings::caFile && !engine::HoldsPemCertificate(value)) {
                    return Refuse(error, name + ": " + value + " holds no PEM certificate");
                }
            }
            break;
        // Text is stored as given, even when empty. The other three kinds have no `text` member,
        // and the loaders send them down their own branches before this function is called.
        case Kind::Text:
        case Kind::Seconds:
        case Kind::Scale:
        case Kind::Switch:
            break;
    }
    // Reached only after the checks for the kind have passed, so a refused value leaves `settings`
    // as it was.
    settings.*(entry.text) = std::move(value);
    return true;
}

bool StoreNumber(const Entry& entry, double value, ViewerSettings& settings, std::string* error) {
    // Both ends of the range are accepted. The isfinite test is needed because NaN compares false
    // with both limits and would slip through. The message spells the limits out, so it must be
    // changed together with the two constants.
    if (entry.kind == Kind::Scale) {
        if (!std::isfinite(value) || value < ViewerSettings::kMinInterfaceScale ||
            value > ViewerSettings::kMaxInterfaceScale)
            return Refuse(
                error, "setting \"" + std::string(entry.key) + "\" must be a number from 0.5 to 2");
    } else if (!std::isfinite(value) || value <= 0) {
        return Refuse(error,
                      "setting \"" + std::string(entry.key) + "\" must be a positive number");
    }
    settings.*(entry.number) = value;
    return true;
}

}  // namespace

std::vector<ViewerSettings::Description> ViewerSettings::Describe() {
    // A fresh object rather than the current slot, so the help text shows the built-in defaults
    // even after a file or an override has been loaded.
    const ViewerSettings defaults;
    std::vector<Description> descriptions;
    for (const Entry& entry : Table()) {
        std::string value;
        if (entry.flag) {
            value = defaults.*(entry.flag) ? "true" : "false";
        } else if (entry.number) {
            char digits[32];
            // Writes the shortest decimal text that reads back as the same number, whatever the
            // locale: 30 gives "30" and 0.5 gives "0.5". No terminating zero is written, so the
            // end comes from `result.ptr`; 32 characters are enough for any double in this form.
            const auto result =
                std::to_chars(digits, digits + sizeof digits, defaults.*(entry.number));
            value.assign(digits, result.ptr);
        } else {
            value = defaults.*(entry.text);
        }
        descriptions.push_back({std::string(entry.key), KindName(entry.kind), std::move(value),
                                std::string(entry.meaning)});
    }
    return descriptions;
}

// Refers to the live slot, so a later Set(), LoadJson() or Reset() shows through it. Copy the
// struct where a fixed snapshot is needed.
const ViewerSettings& ViewerSettings::Current() {
    return CurrentSettingsSlot();
}

// Replaces only the slot; Apply() is not run again from here.
void ViewerSettings::Reset() {
    CurrentSettingsSlot() = ViewerSettings{};
}

std::filesystem::path ViewerSettings::DefaultFile() {
    return engine::DataDirectory::ConfigRoot() / "config.json";
}

bool ViewerSettings::LoadFile(const std::filesystem::path& path, std::string* error) {
    engine::ReadFailure failure = engine::ReadFailure::None;
    const auto text = engine::ReadWholeFile(path, kMaxFileBytes, &failure);
    // Tested before the general read failure, so that an oversized file is reported with its limit
    // of 1048576 bytes and not just as unreadable.
    if (failure == engine::ReadFailure::TooLarge) {
        return Refuse(error, "configuration file " + path.string() + " is larger than " +
                                 std::to_string(kMaxFileBytes) + " bytes");
    }
    if (!text)
        return Refuse(error, "cannot read configuration file " + path.string());
    // Collected separately so that the path can be put in front, as in: config.json: unknown
    // setting "x".
    std::string reason;
    if (!LoadJson(*text, &reason))
        return Refuse(error, path.string() + ": " + reason);
    return true;
}

bool ViewerSettings::LoadJson(std::string_view text, std::string* error) {
    Json tree;
    std::string reason;
    if (!ParseJsonText(text, tree, &reason))
        return Refuse(error, "not JSON: " + reason);
    if (!tree.is_object())
        return Refuse(error, "the configuration must be a JSON object");
    // All keys go into this copy, and the slot is replaced only after the last one has passed. One
    // bad key therefore discards the whole file, while settings the file does not name keep their
    // current values.
    ViewerSettings updated = CurrentSettingsSlot();
    for (const auto& [key, value] : tree.items()) {
        const Entry* entry = FindEntry(key);
        if (!entry)
            return Refuse(error, "unknown setting \"" + key + "\"");
        if (entry->flag) {
            if (!value.is_boolean())
                return Refuse(error, "setting \"" + key + "\" must be true or false");
            updated.*(entry->flag) = value.get<bool>();
        } else if (entry->number) {
            // Integers and reals both pass, so 30 and 30.5 are fine, but the quoted "30" is
            // refused here although Set() takes numbers as text.
            if (!value.is_number())
                return Refuse(error, "setting \"" + key + "\" must be a number");
            if (!StoreNumber(*entry, value.get<double>(), updated, error))
                return false;
        } else {
            if (!value.is_string())
                return Refuse(error, "setting \"" + key + "\" must be a string");
            if (!StoreText(*entry, value.get<std::string>(), updated, error))
                return false;
        }
    }
    CurrentSettingsSlot() = std::move(updated);
    return true;
}

bool ViewerSettings::Set(std::string_view key, std::string_view value, std::string* error) {
    const Entry* entry = FindEntry(key);
    if (!entry)
        return Refuse(error, "unknown setting \"" + std::string(key) + "\"");
    ViewerSettings updated = CurrentSettingsSlot();
    if (entry->flag) {
        // Only these two lower-case words count; "TRUE", "1" and an empty value are refused.
        if (value != "true" && value != "false")
            return Refuse(error, "setting \"" + std::string(key) + "\" must be true or false");
        updated.*(entry->flag) = value == "true";
    } else if (entry->number) {
        double number = 0;
        const auto [end, status] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be used up: for "30s" parsing stops at the "s" and the value is
        // refused, as are an empty text and a leading blank or plus sign. "inf" and "nan" do
        // parse, and StoreNumber turns them away.
        if (status != std::errc() || end != value.data() + value.size())
            return Refuse(error, "setting \"" + std::string(key) + "\" must be a number");
        if (!StoreNumber(*entry, number, updated, error))
            return false;
    } else if (!StoreText(*entry, std::string(value), updated, error)) {
        return false;
    }
    // Each successful override is in force at once, so when a key is given twice the later value
    // wins.
    CurrentSettingsSlot() = std::move(updated);
    return true;
}

// Works with the values in the slot at the moment of the call, so the file and all overrides must
// be loaded first.
void ViewerSettings::Apply() {
    const ViewerSettings& settings = Current();
    ConstantStrings::Configure(settings);
    Redaction::AddSecret(settings.viewerLoggerTestToken);
}

// Reads the slot anew on each call. The archive stall time is not among these options;
// `stall_seconds` comes from the limit for general requests.
engine::CurlTransportOptions ViewerSettings::TransportOptions() {
    engine::CurlTransportOptions options;
    options.ca_file = Current().caFile;
    options.connect_timeout_seconds = Current().connectTimeoutSeconds;
    options.stall_seconds = Current().requestStallSeconds;
    return options;
}

}  // namespace orvana
