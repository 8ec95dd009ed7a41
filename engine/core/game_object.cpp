// Poses are computed from the parent chain on demand. Reparenting refuses cycles and, when it
// changes whether the object is active in the tree, runs the activation hooks down the tree.
#include "engine/core/game_object.h"

#include <algorithm>
#include <array>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace engine {

// ---- Transform

// World poses are composed from the root down, one parent at a time, in a loop: a tree may be
// as deep as a hostile model nests it.
namespace {

// The product of one part of every transform from the root down to `to`. The path of a usual
// tree stays on the stack; only a deep one takes the heap.
template <typename Value, typename Part>
Value ComposedFromRoot(const Transform& to, Part part) {
    if (!to.Parent())
        return part(to);
    constexpr std::size_t kShallow = 32;
    std::array<const Transform*, kShallow> shallow;
    std::vector<const Transform*> deep;
    std::size_t depth = 0;
    for (const Transform* t = &to; t; t = t->Parent()) {
        if (depth == kShallow)
            deep.assign(shallow.begin(), shallow.end());
        if (depth < kShallow)
            shallow[depth] = t;
        else
            deep.push_back(t);
        ++depth;
    }
    const Transform* const* path = depth <= kShallow ? shallow.data() : deep.data();
    Value value = part(*path[depth - 1]);
    for (std::size_t i = depth - 1; i-- > 0;)
        value = value * part(*path[i]);
    return value;
}

// Translation * rotation * scale, written out: the rotation's columns scaled, the position
// last. The same numbers as the three matrix products, at a fraction of their cost.
glm::mat4 LocalMatrixOf(const Transform& t) {
    glm::mat4 matrix = glm::mat4_cast(t.LocalRotation());
    const Vector3& scale = t.LocalScale();
    matrix[0] *= scale.x;
    matrix[1] *= scale.y;
    matrix[2] *= scale.z;
    matrix[3] = glm::vec4(t.LocalPosition(), 1.0f);
    return matrix;
}

}  // namespace

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(const Vector3& world_position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world_position) : world_position);
}

Quaternion Transform::Rotation() const {
    return ComposedFromRoot<Quaternion>(*this,
                                        [](const Transform& t) { return t.local_rotation_; });
}

void Transform::SetRotation(const Quaternion& world_rotation) {
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world_rotation)
                             : world_rotation);
}

Vector3 Transform::LossyScale() const {
    return ComposedFromRoot<Vector3>(*this, [](const Transform& t) { return t.local_scale_; });
}

void Transform::LookAt(const Vector3& world_target, const Vector3& up) {
    SetRotation(math::LookRotation(world_target - Position(), up));
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return ComposedFromRoot<glm::mat4>(*this, LocalMatrixOf);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
    if (parent == parent_ || parent == this)
        return;
    for (Transform* p = parent; p; p = p->parent_) {
        if (p == this)
            return;  // refuse cycles
    }
    bool was_active = owner_->ActiveInHierarchy();
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    if (parent_)
        std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    ++owner_->world_->activity_changes_;
    Moved();
    if (world_position_stays) {
        SetPosition(position);
        SetRotation(rotation);
    }
    bool now_active = owner_->ActiveInHierarchy();
    if (was_active != now_active)
        owner_->PropagateActivation(now_active);
}

// An empty path gives the transform itself. Among children of the same name the first one wins,
// and the search does not return to a later one if the rest of the path fails below it.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : at->children_) {
            if (!child->owner_->IsDestroyPending() && child->owner_->Name() == segment) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

void Transform::SetAsFirstSibling() {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    siblings.insert(siblings.begin(), this);
}

void Transform::RemovePoseWatcher(PoseWatcher& watcher) {
    std::erase(watchers_, &watcher);
}

// A loop, not a recursion: a tree may be as deep as a hostile model nests it. A leaf, the usual
// case, allocates nothing.
void Transform::Moved() {
    const std::uint64_t generation = owner_->world_->transform_marks_;
    if (marked_in_ == generation)
        return;
    std::vector<Transform*> pending;
    for (Transform* t = this;;) {
        t->marked_in_ = generation;
        for (PoseWatcher* watcher : t->watchers_)
            watcher->PoseMayHaveChanged();
        for (Transform* child : t->children_) {
            if (child->marked_in_ != generation)
                pending.push_back(child);
        }
        if (pending.empty())
            return;
        t = pending.back();
        pending.pop_back();
    }
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// ---- GameObject

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_) {
        if (!t->owner_->active_self_)
            return false;
    }
    return true;
}

void GameObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
    ++world_->tag_changes_;
}

void GameObject::SetActive(bool active) {
    if (active_self_ == active)
        return;
    // Under an inactive parent both results are false, so only the flag changes and takes effect
    // once the parent is activated.
    bool was_active = ActiveInHierarchy();
    active_self_ = active;
    bool now_active = ActiveInHierarchy();
    if (was_active != now_active)
        PropagateActivation(now_active);
}

// Depth first with an explicit stack, as the recursion would go: enabling wakes an object's own
// components before its children's, disabling reaches the children's before its own.
void GameObject::PropagateActivation(bool now_active) {
    ++world_->activity_changes_;
    struct Frame {
        GameObject* object;
        std::size_t next_child;
    };
    std::vector<Frame> stack;
    auto enter = [&](GameObject* object) {
        if (now_active) {
            if (!object->active_self_)
                return;
            for (std::size_t i = 0; i < object->components_.size(); ++i) {
                Component& c = *object->components_[i];
                if (c.destroyed_ || c.build_pending_)
                    continue;
                object->world_->Awaken(c);
                if (c.enabled_)
                    object->world_->Enable(c);
            }
        }
        stack.push_back({object, 0});
    };
    enter(this);
    while (!stack.empty()) {
        GameObject* object = stack.back().object;
        const auto& children = object->transform_.children_;
        if (stack.back().next_child < children.size()) {
            GameObject* child = children[stack.back().next_child++]->owner_;
            enter(child);
            continue;
        }
        stack.pop_back();
        if (!now_active) {
            for (std::size_t i = 0; i < object->components_.size(); ++i) {
                if (!object->components_[i]->destroyed_)
                    object->world_->Disable(*object->components_[i]);
            }
        }
    }
}

// What is known of (concrete type, asked class) pairs: by the asked class's slot, then the
// concrete type's, 0 untested, 1 yes, 2 no. The same in every world; one table per thread, so a
// lookup takes no lock.
bool GameObject::IsKindOf(const Component& component, std::size_t slot,
                          bool (*test)(const Component&)) {
    thread_local std::vector<std::vector<std::uint8_t>> known;
    if (known.size() <= slot)
        known.resize(slot + 1);
    std::vector<std::uint8_t>& row = known[slot];
    const std::size_t concrete = component.type_slot_;
    if (row.size() <= concrete)
        row.resize(concrete + 1, 0);
    if (row[concrete] == 0)
        row[concrete] = test(component) ? 1 : 2;
    return row[concrete] == 1;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner must be set before registering, as the component reaches its world through it.
    raw->game_object_ = this;
    components_.push_back(std::move(component));
    world_->Register(raw);
}

}  // namespace engine
