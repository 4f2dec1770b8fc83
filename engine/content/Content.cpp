/*
 * Connects content loading to an engine and checks a whole asset folder in one pass. Install reads
 * the project file and sets the engine's hooks; a scene load by name then runs through
 * LoadSceneFile, BuildSceneFile and BuildSceneDocument, where an ObjectReader turns the JSON into
 * objects. CheckAll builds scenes the same way, but with its own database and into the template
 * scene. Scene rules and required scenes are kept in process-wide statics, so they count only if
 * added before CheckAll runs. Faults travel up as ContentError, and the entry points turn them
 * into a reason, a log line or a report entry.
 */
#include "content/Content.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>

#include "content/ContentError.h"
#include "content/ObjectReader.h"
#include "content/Reflection.h"
#include "core/Layers.h"
#include "core/Log.h"

namespace eng::content {

namespace {

// Runs as the engine's remap hook. A component whose type has no reflection data, or no
// fromComponent conversion, is passed over, so its references are not repointed here.
void RemapReflected(Component& copy, const std::unordered_map<const Object*, Object*>& map) {
    const TypeReflection* r = reflection::Of(copy);
    if (r && r->fromComponent) r->RemapFields(r->fromComponent(&copy), map);
}

// project.json: {"tags": ["Player", ...], "layers": {"8": "StickableRed", ...}}
void ReadProject(AssetDatabase& db) {
    const char* path = "project.json";
    // None at all is a project of built-in names; one that cannot be read is an error (its
    // tags and layers would be missing, and every file using them would seem wrong instead).
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as present and goes on to
    // db.Document instead of passing for a project without the file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(db.FileOf(path), ec))) return;
    const Json& doc = db.Document(path);
    ReadContext c(db.DisplayName(path), &db);
    if (!doc.is_object()) detail::Expected(c, "an object", doc);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        PathStep s(c, it.key());
        if (it.key() == "tags") {
            std::vector<std::string> list;
            // The whole list is read before the first tag is added, so a bad entry adds none of
            // them. Layer names below are set one by one, and those before a bad entry stay set.
            Codec<std::vector<std::string>>::Read(it.value(), list, c);
            for (const std::string& t : list) tags::Add(t);
        } else if (it.key() == "layers") {
            if (!it.value().is_object())
                detail::Expected(c, "an object of layer names by number", it.value());
            for (auto l = it.value().begin(); l != it.value().end(); ++l) {
                PathStep ls(c, l.key());
                char* end = nullptr;
                long n = std::strtol(l.key().c_str(), &end, 10);
                // The end pointer refuses trailing text: "8" is read to its end, "8x" stops at the
                // x. The empty key needs its own test, since strtol would give 0 for it with
                // nothing left over. A number too big for long comes back as LONG_MAX and fails
                // the range test.
                if (l.key().empty() || *end || n < 0 || n >= layers::kCount)
                    c.Fail("expected a layer number 0-31");
                std::string name;
                Codec<std::string>::Read(l.value(), name, c);
                layers::SetName(static_cast<int>(n), name);
            }
        } else {
            c.Fail(fmt::format("unknown key '{}' in the project file{}", it.key(),
                               DidYouMean(it.key(), {"tags", "layers"})));
        }
    }
}

}  // namespace

void RegisterPrefabKind() {
    AssetKind kind;
    kind.name = "Prefab";
    kind.suffix = ".prefab.json";
    // The engine is looked up when a prefab loads, not when the kind is registered. The root is
    // built in that engine's template scene and the asset only points at it, which is why CheckAll
    // has to destroy the template roots itself.
    kind.load = [](AssetLoad& load) -> std::unique_ptr<Asset> {
        Engine& e = Engine::Current();
        ObjectReader reader(e, load.read, &e.templateScene());
        auto prefab = std::make_unique<PrefabAsset>();
        prefab->root = &reader.ReadPrefab(*load.document);
        prefab->counts = reader.counts();
        return prefab;
    };
    RegisterAssetKind(std::move(kind));
}

AssetDatabase& Install(Engine& engine, const std::string& assetRoot) {
    RegisterCoreTypes();
    AssetDatabase* db = engine.Get<AssetDatabase>();
    // assetRoot matters only when the database is made here; a second Install on the same engine
    // keeps the first root.
    if (!db) db = &engine.AddSubsystem<AssetDatabase>(assetRoot);
    engine.SetRemapHook(&RemapReflected);
    scenes::SetLoader(&LoadSceneFile);
    try {
        ReadProject(*db);
    } catch (const ContentError& e) {
        // A bad project file does not stop the installation: the database keeps the message and
        // the caller still gets a usable reference.
        db->SetProjectError(e.what());
        log::Error(e.what());
    }
    return *db;
}

std::vector<GameObject*> BuildSceneFile(AssetDatabase& db, const std::string& path, Scene* target,
                                        ContentCounts* counts) {
    return BuildSceneDocument(db, db.Document(path), db.DisplayName(path), target, counts);
}

std::vector<GameObject*> BuildSceneDocument(AssetDatabase& db, const Json& doc,
                                            const std::string& file, Scene* target,
                                            ContentCounts* counts) {
    // Declared outside the try block because the last handler still asks it for the file and the
    // place.
    ReadContext c(file, &db);
    ObjectReader reader(Engine::Current(), c, target);
    try {
        std::vector<GameObject*> roots = reader.ReadScene(doc);
        // Written only after the whole document was read; on a throw the caller's counts stay as
        // they were.
        if (counts) *counts = reader.counts();
        return roots;
    } catch (const ContentError&) {
        throw;
    } catch (...) {
        // The path steps of the reader are gone once the stack has unwound to here, so the place
        // comes from unwoundAt().
        throw ForeignAsContentError(c.file(), c.unwoundAt());
    }
}

bool LoadSceneFile(const std::string& name, std::string& reason) {
    AssetDatabase* db = FindAssets();
    if (!db) {
        reason = "no asset database (content is not installed)";
        return false;
    }
    const std::string path = "scenes/" + name + ".scene.json";
    try {
        BuildSceneFile(*db, path, nullptr);
        return true;
    } catch (const ContentError& e) {
        reason = e.what();
        return false;
    }
}

namespace {
// A static inside a function is built on first use, so rules may be added during static
// initialization of other files. The map runs them in name order.
std::map<std::string, SceneRule>& SceneRules() {
    static std::map<std::string, SceneRule> rules;
    return rules;
}
}  // namespace

void AddSceneRule(const std::string& name, SceneRule rule) {
    SceneRules()[name] = std::move(rule);
}

namespace {
std::set<std::string>& RequiredScenes() {
    static std::set<std::string> names;
    return names;
}

/// Entries under folder ending with suffix that are not regular files (FIFOs, devices,
/// folders, links): the content listing skips them, and the check must not.
std::vector<std::string> Unreadable(const std::string& root, const std::string& folder,
                                    const std::string& suffix) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path base = fs::path(root) / folder;
    if (!fs::is_directory(base, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test must come first: for a name shorter than the suffix the subtraction
        // would wrap around and compare would throw.
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const fs::file_status st = it->symlink_status(ec);
        // A failed status skips just this entry, because the increment that follows overwrites ec
        // before the loop tests it. A link is kept even when it points to a regular file.
        if (ec || st.type() == fs::file_type::regular) continue;
        // A folder named like a content file is reported as one entry, and its contents are not
        // searched.
        if (st.type() == fs::file_type::directory) it.disable_recursion_pending();
        out.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

void RequireScene(const std::string& name) {
    RequiredScenes().insert(name);
}

int CheckAll(const std::string& assetRoot, std::ostream& report) {
    std::unique_ptr<Engine> own;
    // Declared before the database, so an engine made here outlives it.
    if (!Engine::TryCurrent()) own = std::make_unique<Engine>();
    Engine& e = Engine::Current();
    RegisterCoreTypes();
    // A database of its own: nothing the check loads stays behind in the running game.
    AssetDatabase db(assetRoot);
    int files = 0;
    // Broken files in the order found, each with the files that fail only through it.
    std::vector<std::string> order;
    std::map<std::string, std::string> messages;
    std::map<std::string, std::vector<std::string>> includers;
    std::set<std::string> loadReported;
    // A path enters the order once; further problems of the same file are joined to its message by
    // line breaks.
    auto note = [&](const std::string& path, const std::string& message) {
        if (!messages.count(path)) order.push_back(path);
        std::string& m = messages[path];
        m += (m.empty() ? "" : "\n") + message;
    };
    // A failed load: its own fault, or that of a file it includes, which is reported once
    // (with its own error) and lists the files it breaks.
    auto broken = [&](const std::string& path, const std::string& root, const std::string& message) {
        const std::string& culprit = root.empty() ? path : root;
        if (!loadReported.count(culprit)) {
            loadReported.insert(culprit);
            std::string why;
            // The message at hand is that of the including file, so the culprit is loaded by
            // itself to get its own. If that gives no text, the including file's message is used.
            if (culprit != path) db.Load(culprit, &why);
            note(culprit, why.empty() ? message : why);
        }
        if (culprit != path) includers[culprit].push_back(db.DisplayName(path));
    };
    try {
        ReadProject(db);
    } catch (const ContentError& ex) {
        note("project.json", ex.what());
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(assetRoot, ec)) {
        report << fmt::format("{}: no such asset folder\n", assetRoot);
        return 1;
    }
    // What the game opens must be there, and what is there must be readable.
    for (const std::string& name : RequiredScenes()) {
        const std::string path = "scenes/" + name + ".scene.json";
        // A scene with a code builder needs no file. A link, even a dangling one, passes here and
        // is left to the search for irregular files below.
        if (!scenes::FindBuilder(name) && !std::filesystem::exists(std::filesystem::symlink_status(
                                              std::filesystem::path(assetRoot) / path, ec)))
            note(path, fmt::format("{}: missing: the game opens the scene '{}'",
                                   db.DisplayName(path), name));
    }
    // Scenes are not an asset kind, so their folder and suffix are put in by hand.
    std::vector<std::pair<std::string, std::string>> listed{{"scenes/", ".scene.json"}};
    for (const AssetKind* kind : AssetKinds()) listed.emplace_back(kind->folder, kind->suffix);
    for (const auto& [folder, suffix] : listed)
        for (const std::string& path : Unreadable(assetRoot, folder, suffix)) {
            // Kinds may overlap in folder and suffix and so list the same entry twice; the first
            // message is enough.
            if (messages.count(path)) continue;
            try {
                (void)db.ReadText(path);
                note(path, fmt::format("{}: not a regular file", db.DisplayName(path)));
            } catch (const ContentError& ex) {
                note(path, fmt::format("{}: {}", db.DisplayName(path), ex.what()));
            }
        }
    // The most of each budget any one file uses, and which file.
    struct Use {
        Use(const char* name, int64_t most) : budget(name), limit(most) {}
        const char* budget;
        int64_t limit;
        int64_t most = 0;
        std::string where;
        void See(int64_t n, const std::string& file) {
            // Strictly greater, so of two files with 40 objects the first one seen is named, and a
            // budget nobody uses names no file.
            if (n > most) {
                most = n;
                where = file;
            }
        }
    };
    const Budgets& b = e.budgets();
    Use perInstance{"objectsPerInstance", b.objectsPerInstance},
        perFile{"objectsPerFile", b.objectsPerFile},
        components{"componentsPerFile", b.componentsPerFile},
        colliders{"collidersPerFile", b.collidersPerFile},
        particles{"particlesPerFile", b.particlesPerFile}, depth{"prefabDepth", b.prefabDepth},
        inPrefabs{"objectsInPrefabs", b.objectsInPrefabs}, images{"imageBytes", b.imageBytes},
        sounds{"audioBytes", b.audioBytes};
    auto seeFile = [&](const ContentCounts& n, const std::string& file) {
        perFile.See(n.objects, file);
        components.See(n.components, file);
        colliders.See(n.colliders, file);
        particles.See(n.particles, file);
        depth.See(n.depth, file);
    };
    for (const std::string& path : db.Files("scenes/", ".scene.json")) {
        ++files;
        // Drops a root left by an earlier failure, so that the one taken in the handler below
        // belongs to this scene.
        db.TakeLastFailureRoot();
        try {
            ContentCounts counts;
            std::vector<GameObject*> roots = BuildSceneFile(db, path, &e.templateScene(), &counts);
            seeFile(counts, db.DisplayName(path));
            // Rules get the live objects, so they must run before the roots are destroyed below.
            for (const auto& [name, rule] : SceneRules())
                for (const std::string& problem : rule(roots))
                    note(path, fmt::format("{}: {}", db.DisplayName(path), problem));
            for (GameObject* go : roots)
                if (go) e.DestroyImmediate(*go);
        } catch (const ContentError& ex) {
            broken(path, db.TakeLastFailureRoot(), ex.what());
        }
    }
    for (const AssetKind* kind : AssetKinds()) {
        for (const std::string& path : db.Files(kind->folder, kind->suffix)) {
            // For example, a kind with suffix ".json" also lists "a.prefab.json"; counting it only
            // under the kind FindAssetKind picks avoids checking it twice.
            if (FindAssetKind(path) != kind) continue;  // a more specific kind's file
            ++files;
            std::string error;
            const Asset* asset = db.Load(path, &error);
            if (!asset) broken(path, db.FailureRoot(path), error);
            if (auto* prefab = dynamic_cast<const PrefabAsset*>(asset)) {
                seeFile(prefab->counts, db.DisplayName(path));
                perInstance.See(prefab->counts.objects, db.DisplayName(path));
            }
        }
    }
    // These are totals of the database, not of one file, so they are read once, after all the
    // loads.
    inPrefabs.See(db.prefabObjects(), "every prefab");
    images.See(db.imageBytes(), "every image");
    sounds.See(db.audioBytes(), "every sound");
    // The templates live in the engine's scene, not in this database, and would otherwise stay in
    // a running game.
    for (GameObject* root : db.TemplateRoots()) e.DestroyImmediate(*root);
    int failing = 0;
    for (const std::string& path : order) {
        report << messages[path] << '\n';
        const auto& by = includers[path];
        // A broken prefab used by two scenes that fail only through it counts as 3: itself and
        // both scenes.
        failing += 1 + static_cast<int>(by.size());
        if (by.empty()) continue;
        report << "  which breaks " << by.size()
               << (by.size() == 1 ? " file that uses it: " : " files that use it: ");
        for (size_t i = 0; i < by.size(); ++i) report << (i ? ", " : "") << by[i];
        report << '\n';
    }
    // With failures the maxima would lack the files that did not load, so they are left out.
    if (failing == 0) report << "budgets (the most the content uses, and where):\n";
    if (failing == 0)
        for (const Use* u : {&perInstance, &perFile, &components, &colliders, &particles, &depth,
                             &inPrefabs, &images, &sounds})
            report << fmt::format("  {:<20} {:>13} of {:>13}  {}\n", u->budget, Thousands(u->most),
                                  Thousands(u->limit), u->where);
    report << fmt::format("{} files checked, {} with errors\n", files, failing);
    return failing == 0 ? 0 : 1;
}

}  // namespace eng::content
