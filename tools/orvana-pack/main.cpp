// orvana-pack: builds the packed asset archives and their manifest from a source folder, checks
// a built folder, and validates the lessons of a content folder. See docs/pack.md.
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/core/log.h"
#include "orvana_version.h"
#include "tools/orvana-pack/pack.h"
#include "tools/orvana-pack/validate.h"

// Reads the command line, runs one of three subcommands and turns its outcome into the exit
// status. The option variables are bound to the parser first, filled by the parse, and only then
// handed to Pack, Check or Validate. Listings and reports go to standard output, while usage
// errors and the problems Pack and Check return go to standard error. Status 2 stands for a usage
// error and 1 for a failed build or check; validate returns a status of its own.
int main(int argc, char** argv) {
    CLI::App app{
        "orvana-pack: packed asset archives and their manifest from a source folder.\n"
        "Every folder of SOURCE that holds files becomes one archive named by its lower-case\n"
        "path; the manifest archive \"Android\" lists them with their version hashes."};
    // At most one subcommand; none is reported after parsing, so that an unknown option is
    // named as such first.
    app.require_subcommand(0, 1);
    // CLI11 keeps references to the bound variables and fills them during the parse, so they must
    // outlive it and hold nothing useful before it.
    std::string source, out, folder;
    CLI::App* build = app.add_subcommand("build", "pack SOURCE into OUT (deterministic)");
    build->add_option("source", source, "folder of catalogue items")->required();
    build->add_option("out", out, "folder for the archives and the manifest")->required();
    orvanapack::PackOptions pack_options;
    build->add_flag("--add", pack_options.add,
                    "keep the archives OUT's manifest lists; the manifest lists them all");
    CLI::App* check = app.add_subcommand("check", "open every archive of FOLDER, list its assets");
    check->add_option("folder", folder, "a folder written by build")->required();
    std::string data;
    // Parsed as text and copied into the options after the parse; left empty, it makes Validate
    // use the folder under DATA.
    std::string archives;
    orvanapack::ValidateOptions validate_options;
    CLI::App* validate =
        app.add_subcommand("validate",
                           "check the lessons of DATA as the viewer reads them; status 0 clean, 1 "
                           "warnings only with --strict, 2 errors");
    validate->add_option("data", data, "a content folder (what orvana-backend --data takes)")
        ->required();
    validate->add_option("--scene", validate_options.scene,
                         "AUTHOR/NAME: only that lesson (the owner's uid and the scene's name)");
    validate->add_option("--archives", archives,
                         "the folder of the manifest \"Android\" (default "
                         "DATA/storage/orvana-lab/AssetBundles/v1/Android)");
    validate->add_flag("--strict", validate_options.strict, "warnings fail too (status 1)");
    app.set_version_flag("--version", "orvana-pack " + std::string(orvana::kVersion),
                         "print the version and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        // Success derives from ParseError in CLI11, so this handler must stay first, or --help
        // would end as a usage error with status 2.
        return app.exit(done);  // --help or --version, on standard output
    } catch (const CLI::ParseError& error) {
        // Usage errors: one line and status 2, as the viewer's.
        std::cerr << "orvana-pack: " << error.what() << " (see --help)\n";
        return 2;
    }
    // A subcommand converts to true once the parse has met it, so a bare "orvana-pack" leaves all
    // three false.
    if (!*build && !*check && !*validate) {
        std::cerr << "orvana-pack: a subcommand is required: build, check or validate (see "
                     "--help)\n";
        return 2;
    }
    // Problems are reported once, as this tool's own lines.
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

    if (*validate) {
        validate_options.archives = archives;
        return orvanapack::Validate(data, validate_options, std::cout);
    }
    if (*build) {
        orvanapack::PackResult result = orvanapack::Pack(source, out, pack_options);
        for (const auto& error : result.errors)
            std::cerr << "orvana-pack: " << error << "\n";
        for (const auto& warning : result.warnings)
            std::cerr << "orvana-pack: warning: " << warning << "\n";
        // Warnings were printed above but do not change the status; only errors do.
        if (!result.Ok())
            return 1;
        // The first count is of this run's archives without the manifest. With --add the second
        // also counts kept ones: two new archives beside three others give 2 and 5.
        std::cout << "packed " << result.archives.size()
                  << (result.archives.size() == 1 ? " archive" : " archives") << " into " << out
                  << " (the manifest lists " << result.listed.size() << ")\n";
        return 0;
    }
    std::vector<std::string> problems = orvanapack::Check(folder, std::cout);
    for (const auto& problem : problems)
        std::cerr << "orvana-pack: " << problem << "\n";
    return problems.empty() ? 0 : 1;
}
