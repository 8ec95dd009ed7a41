// orvana-pack: builds the packed asset archives and their manifest from a source folder, and
// checks a built folder. See docs/pack.md.
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/core/log.h"
#include "orvana_version.h"
#include "tools/orvana-pack/pack.h"

int main(int argc, char** argv) {
    CLI::App app{
        "orvana-pack: packed asset archives and their manifest from a source folder.\n"
        "Every folder of SOURCE that holds files becomes one archive named by its lower-case\n"
        "path; the manifest archive \"Android\" lists them with their version hashes."};
    // At most one subcommand; none is reported after parsing, so that an unknown option is
    // named as such first.
    app.require_subcommand(0, 1);
    std::string source, out, folder;
    CLI::App* build = app.add_subcommand("build", "pack SOURCE into OUT (deterministic)");
    build->add_option("source", source, "folder of catalogue items")->required();
    build->add_option("out", out, "folder for the archives and the manifest")->required();
    CLI::App* check = app.add_subcommand("check", "open every archive of FOLDER, list its assets");
    check->add_option("folder", folder, "a folder written by build")->required();
    app.set_version_flag("--version", "orvana-pack " + std::string(orvana::kVersion),
                         "print the version and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);  // --help or --version, on standard output
    } catch (const CLI::ParseError& error) {
        // Usage errors: one line and status 2, as the viewer's.
        std::cerr << "orvana-pack: " << error.what() << " (see --help)\n";
        return 2;
    }
    if (!*build && !*check) {
        std::cerr << "orvana-pack: a subcommand is required: build or check (see --help)\n";
        return 2;
    }
    // Problems are reported once, as this tool's own lines.
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});

    if (*build) {
        orvanapack::PackResult result = orvanapack::Pack(source, out);
        for (const auto& error : result.errors)
            std::cerr << "orvana-pack: " << error << "\n";
        if (!result.Ok())
            return 1;
        std::cout << "packed " << result.archives.size() << " archives into " << out << "\n";
        return 0;
    }
    std::vector<std::string> problems = orvanapack::Check(folder, std::cout);
    for (const auto& problem : problems)
        std::cerr << "orvana-pack: " << problem << "\n";
    return problems.empty() ? 0 : 1;
}
