// Classroom records.
#include "src/classrooms/classroom.h"

namespace orvana {

// Builds classroom records by moving the strings it is given into their fields, and turns single
// records and whole lists into readable text.
Classroom::Classroom(std::string id, std::string className, std::string authorName)
    : uid(std::move(id)), name(std::move(className)), author(std::move(authorName)) {}

Classroom::Classroom(std::string id, std::string className, std::string authorName,
                     std::string text, std::string ownerUID)
    : uid(std::move(id)),
      name(std::move(className)),
      author(std::move(authorName)),
      description(std::move(text)),
      owner_uid(std::move(ownerUID)) {}

std::string Classroom::ToString() const {
    return uid + " - " + name + " - " + author + " - " + description + " - " + owner_uid;
}

std::string ClassroomCollectionModel::ToString() const {
    // An empty list gets its own sentence. Otherwise each classroom is followed by a newline, the
    // last one included.
    if (classroom_list.empty())
        return "Classroom Collection is empty";
    std::string text;
    for (const Classroom& classroom : classroom_list)
        text += classroom.ToString() + "\n";
    return text;
}

}  // namespace orvana
