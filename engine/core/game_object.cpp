// Poses are computed from the parent chain on demand. Reparenting refuses cycles and, when it
// changes whether the object is active in the tree, runs the activation hooks down the tree.
#include "engine/core/game_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace engine {

// ---- Transform

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(const Vector3& world_position) {
    local_position_ = parent_ ? parent_->InverseTransformPoint(world_position) : world_position;
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * local_rotation_ : local_rotation_;
}

void Transform::SetRotation(const Quaternion& world_rotation) {
    local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world_rotation)
                              : world_rotation;
}

Vector3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * local_scale_ : local_scale_;
}

void Transform::LookAt(const Vector3& world_target, const Vector3& up) {
    SetRotation(math::LookRotation(world_target - Position(), up));
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) *
                      glm::mat4_cast(local_rotation_) * glm::scale(glm::mat4(1.0f), local_scale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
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
    if (world_position_stays) {
        SetPosition(position);
        SetRotation(rotation);
    }
    bool now_active = owner_->ActiveInHierarchy();
    if (was_active != now_active)
        owner_->PropagateActivation(now_active);
}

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

void GameObject::SetActive(bool active) {
    if (active_self_ == active)
        return;
    bool was_active = ActiveInHierarchy();
    active_self_ = active;
    bool now_active = ActiveInHierarchy();
    if (was_active != now_active)
        PropagateActivation(now_active);
}

void GameObject::PropagateActivation(bool now_active) {
    if (now_active) {
        if (!active_self_)
            return;
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.destroyed_ || c.build_pending_)
                continue;
            world_->Awaken(c);
            if (c.enabled_)
                world_->Enable(c);
        }
        for (std::size_t i = 0; i < transform_.children_.size(); ++i) {
            transform_.children_[i]->owner_->PropagateActivation(true);
        }
    } else {
        for (std::size_t i = 0; i < transform_.children_.size(); ++i) {
            transform_.children_[i]->owner_->PropagateActivation(false);
        }
        for (std::size_t i = 0; i < components_.size(); ++i) {
            if (!components_[i]->destroyed_)
                world_->Disable(*components_[i]);
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->game_object_ = this;
    components_.push_back(std::move(component));
    world_->Register(raw);
}

}  // namespace engine
