// Classroom records.
#include "src/browsing/classroom.h"

namespace orvana {

// Builds classroom records and joins their fields into readable text, one record at a time or a
// whole collection.
Classroom::Classroom(std::string id, std::string name, std::string author)
    : uid(std::move(id)), name(std::move(name)), author(std::move(author)) {}

// Parameters hide the members of the same name: after these initialisers a bare `name` in the body
// would mean the moved-from parameter.
Classroom::Classroom(std::string id, std::string name, std::string author, std::string description,
                     std::string ownerUID)
    : uid(std::move(id)),
      name(std::move(name)),
      author(std::move(author)),
      description(std::move(description)),
      owner_uid(std::move(ownerUID)) {}

std::string Classroom::ToString() const {
    return uid + " - " + name + " - " + author + " - " + description + " - " + owner_uid;
}

std::string ClassroomCollectionModel::ToString() const {
    if (classroom_list.empty())
        return "Classroom Collection is empty";
    // Each record ends with a newline, the last one too.
    std::string text;
    for (const Classroom& classroom : classroom_list)
        text += classroom.ToString() + "\n";
    return text;
}

}  // namespace orvana
