// A chain of panels shown one at a time (the classroom panels of the grid layout), and the arrows
// that show whether the chain goes on to the left or right.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace orvana {

class PanelList {
public:
    std::list<engine::Handle<engine::GameObject>> classroomPanels;
    std::list<engine::Handle<engine::GameObject>>::iterator current = classroomPanels.end();
    std::int32_t currentIndex = 0;

    // Appends; the first panel pushed is shown.
    void Push(engine::GameObject& panel);
    void ClearList();
    // Shows the first panel and makes it current.
    void Reload();
    void GoToNext();
    void GoToPrev();
    bool isInHead() const { return currentIndex <= 0; }
    bool isInTail() const { return currentIndex >= static_cast<std::int32_t>(Count()) - 1; }
    std::size_t Count() const { return classroomPanels.size(); }

private:
    static void Show(std::list<engine::Handle<engine::GameObject>>::iterator it, bool shown);
};

class IPanelListObserver {
public:
    virtual ~IPanelListObserver() = default;
    virtual void update(const PanelList& list) = 0;
};

class ClassroomElement : public engine::Component {
public:
    virtual void UpdateElement(std::int32_t populationCount) = 0;
};

// Shown exactly when the chain is not at its first panel.
class LeftArrow : public ClassroomElement, public IPanelListObserver {
public:
    void update(const PanelList& list) override;
    // Shown exactly when more than eight classrooms exist.
    void UpdateElement(std::int32_t populationCount) override;
};

// Shown exactly when the chain is not at its last panel.
class RightArrow : public ClassroomElement, public IPanelListObserver {
public:
    void update(const PanelList& list) override;
    void UpdateElement(std::int32_t populationCount) override;
};

}  // namespace orvana
