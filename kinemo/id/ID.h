#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"

namespace kinemo {

class MemoryHolderFixed;
class MemoryParam;

// Common base of the four kinds of interned identifier: ParamID (parameters),
// BaseDataID (deformers), DrawDataID (drawables) and PartsDataID (parts). Each
// kind interns a name once and hands out one object per distinct name, so the
// rest of the system compares identifiers by pointer. The same name in two kinds
// gives two different objects. Identifiers live from their first lookup until
// staticRelease_notForClientCall; nothing else deletes them.
class ID : public LDObject {
public:
    ID() {}
    virtual ~ID() {}

    // Creates the holder "ID" (2048-byte pages) that keeps the bytes of every
    // identifier name, and memParam over it. Called by Kinemo::init right after
    // the memory front.
    static void staticInit_notForClientCall();

    // Releases the four kinds (ParamID, BaseDataID, DrawDataID, PartsDataID, in
    // this order), then deletes memParam and the holder. Every identifier handed
    // out before is invalid afterwards. Called first by Kinemo::dispose.
    static void staticRelease_notForClientCall();

    // Forgets and deletes the identifiers of all four kinds, in the order above,
    // keeping the holder: names interned afterwards are new identifiers. Used by
    // the release above and by harnesses that start every run from an empty
    // registry.
    static void releaseStoredIDs_notForClientCall();

    // Holder of the bytes of all identifier names; owned; null before the first
    // staticInit_notForClientCall. Not reset by the release.
    static MemoryHolderFixed* memoryHolderFixedMain;
    // Allocation context over memoryHolderFixedMain (no GPU holder); owned.
    static MemoryParam* memParam;

protected:
    // Hash index beside a kind's list, so that a lookup compares only the names whose
    // bytes hash alike instead of every name of the kind. For each list position it
    // keeps the hash of that identifier's name (with the name itself when it is
    // short, see NameKey) and the next earlier position in the same bucket; each
    // bucket starts at its latest position. Walking a bucket thus meets the
    // candidates latest first, as the scan of the whole list from its last element
    // down meets them, and the first match is the same identifier. The index covers
    // the list while it has one entry per list position; otherwise it is rebuilt
    // from the names, and when its storage cannot be had the lookup scans the list
    // as before. Storage from UtMemory::staticMemoryParam.
    struct NameIndex {
        // What the index keeps of a position's name: its hash, its length and, for
        // a name of at most HEAD_BYTES bytes, its bytes, so that a lookup by bytes
        // can tell such a name without reading the identifier.
        struct NameKey {
            static const int HEAD_BYTES = 20;
            unsigned int hash;
            int length;
            char head[HEAD_BYTES];
        };

        LDVector<int>* bucketHeads;      // latest position per bucket, -1 for none; owned
        LDVector<int>* earlierInBucket;  // per position; -1 ends a bucket; owned
        LDVector<NameKey>* nameKeys;     // per position; owned

        // Creates the three vectors empty; false when memory runs out.
        bool start();
        // The index has one entry for each of the list's listSize positions.
        bool covers(int listSize) const;
        // First position of the bucket of hash, or -1.
        int latest(unsigned int hash) const;
        int earlier(int position) const { return (*earlierInBucket)[position]; }
        const NameKey& keyAt(int position) const { return (*nameKeys)[position]; }
        // Indexes the next list position, whose name has the bytes and hash given;
        // doubles the buckets when they are half full. Leaves the index not
        // covering anything when memory runs out.
        void append(const char* bytes, int length, unsigned int hash);
        // Deletes the three vectors.
        void release();
    };

    // Hash of a name's bytes (32-bit FNV-1a); equal bytes give equal hashes.
    static unsigned int hashBytes(const char* bytes, int count);
    static unsigned int hashOf(const LDString& name) { return hashBytes(name.c_str(), name.length()); }
    static unsigned int hashOf(const RefString& name) { return hashBytes(name.chars, name.charCount); }
    static unsigned int hashOf(const char* name);

    // The index beside the list of Kind; empty before its first lookup.
    template <class Kind>
    static NameIndex& nameIndexOf() {
        static NameIndex index = {nullptr, nullptr, nullptr};
        return index;
    }

    // The registry's lookup, shared by the four kinds: answers the identifier of list
    // nearest its end whose name satisfies matches(name), and otherwise creates
    // Kind(name) in the static memory and appends it. A null list is first created
    // with initialCapacity. Candidates come from the kind's name index (see above).
    template <class Kind, class Name, class Match>
    static Kind* lookup(LDVector<Kind*>*& list, int initialCapacity, const Name& name, Match matches) {
        NameIndex& index = nameIndexOf<Kind>();
        if (list == nullptr) {
            list = new (UtMemory::staticMemoryParam)
                LDVector<Kind*>(UtMemory::staticMemoryParam, initialCapacity, 0, false);
            if (list == nullptr) return nullptr;
        }
        const unsigned int hash = hashOf(name);
        if (!index.covers(list->size())) rebuildIndex(*list, index);
        if (index.covers(list->size())) {
            for (int position = index.latest(hash); position >= 0; position = index.earlier(position)) {
                // Names of another hash differ; their bytes need not be read.
                const NameIndex::NameKey& key = index.keyAt(position);
                if (key.hash != hash) continue;
                const int known = sameAsKey(key, name);
                if (known == 0) continue;
                Kind* candidate = (*list)[position];
                if (candidate != nullptr && (known == 1 || matches(candidate->toString()))) return candidate;
            }
        } else {
            for (int position = list->size() - 1; position >= 0; --position) {
                Kind* candidate = (*list)[position];
                if (candidate != nullptr && matches(candidate->toString())) return candidate;
            }
        }
        Kind* created = new (UtMemory::staticMemoryParam) Kind(name);
        if (created == nullptr) return nullptr;
        const int sizeBefore = list->size();
        list->push_back(created);
        if (list->size() == sizeBefore + 1 && index.covers(sizeBefore)) {
            const LDString& createdName = created->toString();
            index.append(createdName.c_str(), createdName.length(), hash);
        }
        return created;
    }

    // Indexes every position of list again (a null entry under the hash of "").
    template <class Kind>
    static void rebuildIndex(LDVector<Kind*>& list, NameIndex& index) {
        index.release();
        if (!index.start()) return;
        for (int position = 0; position < list.size(); ++position) {
            Kind* identifier = list[position];
            if (identifier != nullptr) {
                const LDString& name = identifier->toString();
                index.append(name.c_str(), name.length(), hashOf(name));
            } else {
                index.append("", 0, hashBytes("", 0));
            }
            if (!index.covers(position + 1)) return;
        }
    }

    // Deletes the identifiers of list from the last to the first (skipping null
    // entries), then the list and the kind's index, and sets the list to null.
    template <class Kind>
    static void releaseList(LDVector<Kind*>*& list) {
        nameIndexOf<Kind>().release();
        if (list == nullptr) return;
        for (int index = list->size() - 1; index >= 0; --index) delete (*list)[index];
        delete list;
        list = nullptr;
    }

    // Equal length and equal bytes, compared from the last byte to the first.
    static bool sameBytes(const LDString& idName, const RefString& name);

    // Whether the name key describes equals name, when the key tells: 1 when it
    // does, 0 when it does not, -1 when the identifier must be asked. A lookup by
    // bytes matches by length and bytes, which a key of a short name holds.
    static int sameAsKey(const NameIndex::NameKey& key, const RefString& name);
    // Lookups by other kinds of name compare through the identifier's own string.
    template <class Name>
    static int sameAsKey(const NameIndex::NameKey&, const Name&) {
        return -1;
    }
};

}  // namespace kinemo
