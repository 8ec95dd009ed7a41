// The classroom records: one classroom, the user's list of them, and a classroom paired with its
// thumbnail address for the gallery.
#pragma once

#include <string>
#include <vector>

#include "src/records/json_serializable.h"

namespace orvana {

struct Classroom : JSONSerializeable<Classroom> {
    std::string uid;
    std::string name;
    std::string author;
    std::string description;
    std::string owner_uid;

    Classroom() = default;
    Classroom(std::string id, std::string className, std::string authorName);
    Classroom(std::string id, std::string className, std::string authorName, std::string text,
              std::string ownerUID);

    static constexpr auto Fields() {
        return std::make_tuple(Field("uid", &Classroom::uid), Field("name", &Classroom::name),
                               Field("author", &Classroom::author),
                               Field("description", &Classroom::description),
                               Field("owner_uid", &Classroom::owner_uid));
    }
    // The cache's equality: uid, name and author.
    bool Equals(const Classroom& other) const {
        return uid == other.uid && name == other.name && author == other.author;
    }
    bool operator==(const Classroom& other) const { return Equals(other); }
    // uid - name - author - description - owner_uid
    std::string ToString() const;
};

struct ClassroomCollectionModel : JSONSerializeable<ClassroomCollectionModel> {
    std::vector<Classroom> classroom_list;
    static constexpr auto Fields() {
        return std::make_tuple(Field("classroom_list", &ClassroomCollectionModel::classroom_list));
    }
    void AddToCollection(Classroom newClassroom) {
        classroom_list.push_back(std::move(newClassroom));
    }
    std::string ToString() const;
};

// A classroom and the address of its thumbnail (empty when unknown).
struct ClassroomData {
    std::string ThumbnailURL;
    Classroom ClassroomModel;
};

}  // namespace orvana
