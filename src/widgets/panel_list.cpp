// The panel chain and its arrows.
#include "src/widgets/panel_list.h"

namespace orvana {

// Steps through a chain of panels by moving current and currentIndex together, hiding the old
// panel before showing the new one. The arrows take no part in the stepping; handed the list, they
// switch themselves on or off by its index and count.
void PanelList::Show(std::list<engine::Handle<engine::GameObject>>::iterator it, bool shown) {
    if (engine::GameObject* panel = it->Get())
        panel->SetActive(shown);
}

void PanelList::Push(engine::GameObject& panel) {
    classroomPanels.emplace_back(&panel);
    // Later panels are not hidden here, so they must arrive inactive.
    if (classroomPanels.size() == 1)
        Reload();
}

void PanelList::ClearList() {
    classroomPanels.clear();
    current = classroomPanels.end();
    currentIndex = 0;
}

void PanelList::Reload() {
    current = classroomPanels.begin();
    currentIndex = 0;
    if (current != classroomPanels.end())
        Show(current, true);
}

void PanelList::GoToNext() {
    // The tail check keeps current from reaching end(), which Show would dereference. With three
    // panels, index 2 is the tail, since 2 >= 3 - 1.
    if (current == classroomPanels.end() || isInTail())
        return;
    Show(current, false);
    ++current;
    Show(current, true);
    ++currentIndex;
}

void PanelList::GoToPrev() {
    if (current == classroomPanels.end() || isInHead())
        return;
    Show(current, false);
    --current;
    Show(current, true);
    --currentIndex;
}

void LeftArrow::update(const PanelList& list) {
    GetGameObject().SetActive(!list.isInHead());
}

void LeftArrow::UpdateElement(std::int32_t populationCount) {
    GetGameObject().SetActive(populationCount > 8);
}

void RightArrow::update(const PanelList& list) {
    GetGameObject().SetActive(!list.isInTail());
}

void RightArrow::UpdateElement(std::int32_t populationCount) {
    GetGameObject().SetActive(populationCount > 8);
}

}  // namespace orvana
