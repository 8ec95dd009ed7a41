// Scene objects and their transforms. A world owns every object; parents and children are links
// within it. Destroying is deferred to the end of the frame.
//
// Index of this file:
//  1. Transform: local and world pose, directions, parent and children; pose watchers
//  2. GameObject: name, tag, layer and activity
//  3. GameObject's components: add, find on the object, below it and above it
//  4. Component::GetComponent, once GameObject is complete
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
class World;

// --- 1. Transform
// Something that keeps a copy of a transform's world pose (a collider in the collision world):
// told when that pose may have changed, so that it need not compare the pose every frame.
class PoseWatcher {
public:
    // The transform or one of its parents moved, turned, scaled or changed parent. Told at most
    // once until the world's marks are cleared (World::ClearTransformMarks).
    virtual void PoseMayHaveChanged() = 0;

protected:
    ~PoseWatcher() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& GetGameObject() const { return *owner_; }

    const Vector3& LocalPosition() const { return local_position_; }
    void SetLocalPosition(const Vector3& p) {
        if (p != local_position_) {
            local_position_ = p;
            Moved();
        }
    }
    const Quaternion& LocalRotation() const { return local_rotation_; }
    void SetLocalRotation(const Quaternion& q) {
        if (q != local_rotation_) {
            local_rotation_ = q;
            Moved();
        }
    }
    const Vector3& LocalScale() const { return local_scale_; }
    void SetLocalScale(const Vector3& s) {
        if (s != local_scale_) {
            local_scale_ = s;
            Moved();
        }
    }
    Vector3 LocalEulerAngles() const { return math::EulerAngles(local_rotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& world_position);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world_rotation);
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
    Vector3 LossyScale() const;

    // The axis getters turn a unit axis by the world rotation alone, so scale does not lengthen
    // them.
    Vector3 Forward() const { return Rotation() * math::Forward; }
    Vector3 Right() const { return Rotation() * math::Right; }
    Vector3 Up() const { return Rotation() * math::Up; }
    void LookAt(const Vector3& world_target, const Vector3& up = math::Up);

    glm::mat4 LocalToWorldMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    Transform* Parent() const { return parent_; }
    // Re-parents; keeps the world pose when asked (the default), else the local pose.
    void SetParent(Transform* parent, bool world_position_stays = true);
    std::size_t ChildCount() const { return children_.size(); }
    // An index at or past the end gives null rather than undefined behavior, so callers may probe
    // without checking ChildCount() first.
    Transform* GetChild(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    // Moves this object to the front of its parent's children (drawn first, behind the rest).
    void SetAsFirstSibling();
    // Finds a descendant by a "/"-separated path of names ("A/B/C").
    Transform* Find(std::string_view path) const;
    Transform* Root();

    // Whether this transform or one of its parents moved, turned, scaled or changed parent since
    // the world's marks stood at `marks` (World::TransformMarks): what a component that works out
    // something from world poses asks before it works it out again.
    bool MovedSince(std::uint64_t marks) const { return marked_in_ >= marks; }

    // Watchers of this transform's world pose; a watcher removes itself before it goes.
    void AddPoseWatcher(PoseWatcher& watcher) { watchers_.push_back(&watcher); }
    void RemovePoseWatcher(PoseWatcher& watcher);

private:
    // The component searches in GameObject walk parent_ and children_ directly.
    friend class GameObject;
    friend class World;

    // Marks this transform and its subtree as moved and tells their watchers. A marked
    // transform's subtree is marked too, so the walk stops at one.
    void Moved();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<PoseWatcher*> watchers_;
    std::uint64_t marked_in_ = 0;  // the world's mark generation when this was last marked
    // Only the local pose is stored. There is no cached world pose or dirty flag, which is why the
    // local setters are plain stores with nothing to invalidate, and world values have to be
    // derived through the parent links.
    Vector3 local_position_{0, 0, 0};
    // The scalar part comes first: w = 1 and x = y = z = 0 is the identity rotation.
    Quaternion local_rotation_{1, 0, 0, 0};
    Vector3 local_scale_{1, 1, 1};
};

// --- 2. GameObject
class GameObject : public Trackable {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const;
    // Activation propagates at once: parents are enabled before children, children disabled first.
    void SetActive(bool active);

    // Objects marked so are kept when the screen changes (roots only take effect).
    void SetSurvivesScreenChanges(bool survives) { survives_screen_changes_ = survives; }
    bool SurvivesScreenChanges() const { return survives_screen_changes_; }
    bool IsDestroyPending() const { return destroy_pending_; }

    // --- 3. GameObject's components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move below empties the unique_ptr; the move hands over ownership and
        // leaves the component at the same address.
        T* raw = component.get();
        raw->type_slot_ = TypeSlot<T>();
        // The type of &T::Update names the class that declares the function. If neither T nor a
        // class between it and Component declares Update, both types are equal and the flag is
        // false; an override makes them differ and the flag true. T must therefore have a single,
        // accessible Update, and the same goes for LateUpdate.
        raw->wants_update_ = !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
        raw->wants_late_update_ =
            !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_)
                continue;
            if (auto* typed = As<T>(c.get()))
                return typed;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (c->destroyed_)
                continue;
            if (auto* typed = As<T>(c.get()))
                found.push_back(typed);
        }
        return found;
    }

    // Calls `visit` on this object and its descendants, depth first and parents first, until it
    // returns false; skips inactive subtrees unless asked. A loop, not a recursion: a tree may be
    // as deep as a hostile model nests it.
    template <typename Visit>
    void VisitSubtree(bool include_inactive, Visit visit) {
        if (!include_inactive && !ActiveInHierarchy())
            return;
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* object = stack.back();
            stack.pop_back();
            if (!visit(*object))
                return;
            const auto& children = object->transform_.children_;
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                if (include_inactive || (*child)->owner_->active_self_)
                    stack.push_back((*child)->owner_);
            }
        }
    }

    // Depth first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool include_inactive = false) {
        T* found = nullptr;
        VisitSubtree(include_inactive, [&found](GameObject& object) {
            found = object.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) {
        std::vector<T*> found;
        VisitSubtree(include_inactive, [&found](GameObject& object) {
            for (T* c : object.GetComponents<T>())
                found.push_back(c);
            return true;
        });
        return found;
    }

    // Starts at this object, so its own component wins over one on an ancestor. Unlike the child
    // searches, this one ignores whether objects are active.
    template <typename T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent_) {
            if (T* found = t->owner_->GetComponent<T>())
                return found;
        }
        return nullptr;
    }

    // The raw list: it can include components marked destroyed, which the GetComponent family
    // filters out. Adding a component may reallocate the vector, so don't hold iterators across
    // that.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;

    // The component as a T, or null. A component class is tested once per concrete type and the
    // answer kept (IsKindOf), so a lookup by type costs no dynamic_cast; an interface that is no
    // component class is cast as usual.
    template <typename T>
    static T* As(Component* component) {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
            return component;
        } else if constexpr (std::is_base_of_v<Component, T>) {
            return IsKindOf(*component, TypeSlot<T>(), &IsA<T>) ? static_cast<T*>(component)
                                                                : nullptr;
        } else {
            return dynamic_cast<T*>(component);
        }
    }
    template <typename T>
    static bool IsA(const Component& component) {
        return dynamic_cast<const T*>(&component) != nullptr;
    }
    static bool IsKindOf(const Component& component, std::size_t slot,
                         bool (*test)(const Component&));

    void Attach(std::unique_ptr<Component> component);
    // Runs Awake/OnEnable or OnDisable over this subtree after an activity change.
    void PropagateActivation(bool now_active);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool survives_screen_changes_ = false;
    bool destroy_pending_ = false;
    Transform transform_;
    // Declared last, so it is destroyed first: component destructors run while transform_ and
    // name_ still exist.
    std::vector<std::unique_ptr<Component>> components_;
};

// --- 4. Component::GetComponent
template <typename T>
T* Component::GetComponent() const {
    return game_object_->GetComponent<T>();
}

}  // namespace engine
