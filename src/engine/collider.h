#pragma once
// Overlap areas (circle and box) on objects. They serve two purposes: overlap notifications between areas,
// and touch areas for the pointer. Areas with the same non-zero body never report each other (a piece and
// its dice are one body); two areas of body 0 (static scenery such as board cells) never report each other
// either, so only moving bodies are tested against the rest.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider : public Component {
public:
    Vec3 offset{0, 0, 0};
    /// 0: static. Areas of one non-zero body are never tested against each other.
    int body = 0;
    /// Takes part in touch picking (every area does unless switched off here).
    bool touchable = true;
    /// Takes part in the overlap step. A touch-only area (a piece's grab circle) turns this off, so it is
    /// neither tested nor reported.
    bool detectsOverlaps = true;

    /// World-space bounds: centre and half extents (circles report their radius twice).
    virtual void worldBounds(Vec3& centre, float& halfW, float& halfH) const = 0;
    virtual bool containsPoint(const Vec3& p) const = 0;
    virtual bool isCircle() const { return false; }

    /// Where an area is this step: its world centre, half extents (a circle's radius twice) and shape.
    struct Bounds {
        Vec3 centre;
        float halfW = 0, halfH = 0;
        bool circle = false;
    };
    /// Kept from the last call while the object's transform (and the area's offset and size) stay as they
    /// were: most areas stand still most frames, and the overlap step, touch and the bot ask every frame.
    Bounds bounds() const {
        float a, b;
        localExtent(a, b);
        const Kept& k = kept_;
        if (k.valid && k.offset == offset && k.a == a && k.b == b &&
            (k.turnFree ? gameObject().originChangedAt() : gameObject().transformChangedAt()) == k.at)
            return k.bounds;
        return workOutBounds(a, b);
    }
    /// How many times the bounds were worked out rather than taken as kept (a seam for tests).
    uint64_t boundsComputed() const { return boundsComputed_; }
    /// The one overlap rule: strictly overlapping, so boxes that only share an edge do not count and two
    /// neighbouring cells are never both under one die.
    static bool overlap(const Bounds& a, const Bounds& b);
    bool overlaps(const Collider& other) const { return overlap(bounds(), other.bounds()); }

    void awake() override;

protected:
    /// The area's own size in local units, as its bounds read it: what the kept bounds were made from.
    virtual void localExtent(float& a, float& b) const = 0;

private:
    Bounds workOutBounds(float a, float b) const;
    struct Kept {
        Bounds bounds;
        Vec3 offset;
        float a = 0, b = 0;  // localExtent
        // The transform tick the bounds were made at: the object's origin tick when its own turn cannot
        // change them (centred, and a circle or a square), its whole transform's otherwise.
        uint64_t at = 0;
        bool turnFree = false;
        bool valid = false;
    };
    mutable Kept kept_;
    mutable uint64_t boundsComputed_ = 0;
};

class CircleArea : public Collider {
    ENGINE_COMPONENT(CircleArea)
public:
    static void bindMethods(MethodTable&) {}
    explicit CircleArea(float r = 0.5f) : radius(r) {}
    float radius;  ///< local units; scaled by the object's largest world scale axis
    void worldBounds(Vec3& centre, float& halfW, float& halfH) const override;
    bool containsPoint(const Vec3& p) const override;
    bool isCircle() const override { return true; }
    float worldRadius() const;

protected:
    void localExtent(float& a, float& b) const override { a = b = radius; }
};

/// An axis-aligned box. Rotation of the object does not turn it: boxes in this game are squares.
class BoxArea : public Collider {
    ENGINE_COMPONENT(BoxArea)
public:
    static void bindMethods(MethodTable&) {}
    BoxArea(float w = 1, float h = 1) : width(w), height(h) {}
    float width, height;  ///< local units, scaled by the object's world scale
    void worldBounds(Vec3& centre, float& halfW, float& halfH) const override;
    bool containsPoint(const Vec3& p) const override;

protected:
    void localExtent(float& a, float& b) const override {
        a = width;
        b = height;
    }
};

}  // namespace engine
