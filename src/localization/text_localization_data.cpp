// Table lookup, language names and the reading of the translation data files.
#include "src/localization/text_localization_data.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"

namespace orvana {
namespace {

// Translation files are small; anything larger is not one.
constexpr std::size_t kMaxTableBytes = std::size_t(4) << 20;

// Folds only A to Z, by adding 32 ('E' 69 becomes 'e' 101); other bytes, such as those of accented
// UTF-8 letters, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Scans in table order, so the first of several equal sources wins. The returned pointer leads
// into table.data and is valid only while that vector is left unchanged.
const TextData* FindEntry(const TextLocalizationData& table, std::string_view source) {
    for (const TextData& entry : table.data) {
        if (entry.SourceText == source)
            return &entry;
    }
    return nullptr;
}

}  // namespace

std::string_view LanguageName(Language language) {
    switch (language) {
        case Language::English:
            return "English";
        case Language::Indonesian:
            return "Indonesian";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to Language.
    return "English";
}

std::optional<Language> ParseLanguage(std::string_view name) {
    for (Language language : kLanguages) {
        if (EqualsIgnoringAsciiCase(name, LanguageName(language)))
            return language;
    }
    return std::nullopt;
}

bool TextLocalizationData::HasBaseText(std::string_view content) const {
    return FindEntry(*this, content) != nullptr;
}

std::string TextLocalizationData::GetTranslatedText(std::string_view source) const {
    const TextData* entry = FindEntry(*this, source);
    // An entry with an empty translation yields an empty text; only a missing entry falls back to
    // the source.
    return entry ? entry->TranslatedText : std::string(source);
}

std::string GetTranslatedText(const TextLocalizationData* table, std::string_view source) {
    return table ? table->GetTranslatedText(source) : std::string(source);
}

std::string FillPlaceholder(std::string text, std::string_view placeholder,
                            std::string_view value) {
    // An empty search text is found at every position, so the loop below would never end.
    if (placeholder.empty())
        return text;
    // The search resumes behind the inserted value, so a value that contains the placeholder is
    // not expanded again. With "[score] of [score]" and "7", the first replacement gives "7 of
    // [score]", and the search goes on from index 1 and finds the second at 5.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

std::string LowerCaseLanguageName(Language language) {
    // A copy is needed because LanguageName returns a view of a string literal, which cannot be
    // modified.
    std::string name(LanguageName(language));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return name;
}

std::string TranslationFileName(Language language) {
    return LowerCaseLanguageName(language) + ".json";
}

std::optional<TextLocalizationData> LoadTranslationTable(const std::filesystem::path& directory,
                                                         Language language) {
    const std::filesystem::path path = directory / TranslationFileName(language);
    const std::optional<std::string> text = engine::ReadWholeFile(path, kMaxTableBytes);
    Json tree;
    std::string error;
    if (!text) {
        error = "cannot be opened or is too large";
    } else if (ParseJsonText(*text, tree, &error) && !tree.is_array()) {
        error = "is not a list of entries";
    }
    // An empty error means success, so a failed parse is recognised only by the message
    // ParseJsonText leaves here.
    if (!error.empty()) {
        engine::Log::Warning("Translation table " + path.string() + ": " + error);
        return std::nullopt;
    }
    TextLocalizationData table;
    // The language comes from the argument that chose the file name, not from the file's content.
    table.language = language;
    ReadValue(tree, table.data);
    return table;
}

std::vector<TextLocalizationData> LoadTranslationTables(const std::filesystem::path& directory) {
    std::vector<TextLocalizationData> tables;
    // A language whose table fails is skipped, so the result can be shorter than kLanguages. Find
    // a table by its language field, not by its index.
    for (Language language : kLanguages) {
        if (auto table = LoadTranslationTable(directory, language)) {
            tables.push_back(std::move(*table));
        }
    }
    return tables;
}

}  // namespace orvana
