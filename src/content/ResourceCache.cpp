/*
 * Keeps the path cache and the replaceable loader behind ResourceCache::Load. Every access to the
 * cache first compares database serials, so entries from an earlier database are dropped before a
 * lookup.
 */
#include "ResourceCache.h"

#include "content/AssetDatabase.h"

namespace eng {

namespace {
uint64_t filledFor = 0;  // serial of the database the cache was filled from
const content::Asset* LoadFromDatabase(const std::string& path,
                                       bool (*wants)(const content::Asset&)) {
    content::AssetDatabase* db = content::FindAssets();
    if (!db) return nullptr;
    const content::Asset* a = db->Load(path);
    // An asset of the wrong type counts as missing, and Load then caches that null for the path.
    return a && wants(*a) ? a : nullptr;
}
}  // namespace

std::map<std::string, const content::Asset*>& ResourceCache::resourceCache() {
    static std::map<std::string, const content::Asset*> cache;
    const content::AssetDatabase* db = content::FindAssets();
    uint64_t serial = db ? db->serial() : 0;
    if (serial != filledFor) {
        cache.clear();
        filledFor = serial;
    }
    return cache;
}

ResourceCache::Loader& ResourceCache::loader() {
    static Loader l = &LoadFromDatabase;
    return l;
}

void ResourceCache::SetLoader(Loader l) {
    loader() = l ? std::move(l) : Loader(&LoadFromDatabase);
    // Results of the previous loader, nulls included, must not answer for the new one.
    resourceCache().clear();
}

}  // namespace eng
