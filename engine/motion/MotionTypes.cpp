// Reflection of the motion components, the animation asset kinds and the event hook.
#include "motion/MotionTypes.h"

#include <cmath>
#include <memory>

#include "content/AssetDatabase.h"
#include "content/ContentCounts.h"
#include "content/ContentError.h"
#include "content/Event.h"
#include "content/Reflect.h"
#include "core/GameObject.h"
#include "motion/AnimationClip.h"
#include "motion/Animator.h"
#include "motion/ParticleSystem.h"

namespace eng::motion {

namespace {

// The parsers name the JSON path; the file name goes in front, as every content error has it.
[[noreturn]] void Refuse(const content::AssetLoad& load, const AnimationFormatError& e) {
    throw content::ContentError(load.read.file() + ": " + e.what());
}

// Clips named by a controller come from the database, which owns them for the engine's life:
// the controller holds them without owning.
std::shared_ptr<const AnimationClip> ResolveClip(content::AssetDatabase& db,
                                                 const std::string& ref) {
    const content::Asset* a = db.LoadOrThrow(ref);
    auto* clip = dynamic_cast<const content::ValueAsset<AnimationClip>*>(a);
    if (!clip)
        throw content::ContentError("asset '" + a->path() + "' is a " + a->kind() +
                                    ", not an AnimationClip");
    return std::shared_ptr<const AnimationClip>(std::shared_ptr<const AnimationClip>(),
                                                &clip->value);
}

void RegisterAnimationKinds() {
    content::AssetKind clip;
    clip.name = "AnimationClip";
    clip.folder = "animations";
    clip.suffix = ".clip.json";
    clip.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        auto a = std::make_unique<content::ValueAsset<AnimationClip>>();
        try {
            a->value = ParseAnimationClip(*load.document);
        } catch (const AnimationFormatError& e) {
            Refuse(load, e);
        }
        return a;
    };
    content::RegisterAssetKind(std::move(clip));

    content::AssetKind controller;
    controller.name = "AnimatorController";
    controller.folder = "animations";
    controller.suffix = ".controller.json";
    controller.load = [](content::AssetLoad& load) -> std::unique_ptr<content::Asset> {
        auto a = std::make_unique<content::ValueAsset<AnimatorController>>();
        content::AssetDatabase& db = load.db;
        try {
            a->value = ParseAnimatorController(
                *load.document, [&db](const std::string& ref) { return ResolveClip(db, ref); });
        } catch (const AnimationFormatError& e) {
            Refuse(load, e);
        }
        return a;
    };
    content::RegisterAssetKind(std::move(controller));
}

// An animation event carries a number or a string; the method's reflected argument kind says
// which part of it to pass.
content::EventArg ArgFor(content::ArgKind kind, const EventArg& ev) {
    content::EventArg a;
    bool numeric = kind == content::ArgKind::Bool || kind == content::ArgKind::Int ||
                   kind == content::ArgKind::Float;
    // A string given to a method that takes a number is passed as what it is, so the call is
    // refused with both kinds named instead of running with 0.
    a.kind = numeric && !ev.stringValue.empty() ? content::ArgKind::String : kind;
    a.b = ev.floatValue != 0.0f;
    a.i = ev.floatValue == static_cast<float>(ev.intValue)
              ? ev.intValue
              : static_cast<int32_t>(std::lround(ev.floatValue));
    a.f = ev.floatValue;
    a.s = ev.stringValue;
    return a;
}

// Calls the method on every component of the object that has one, in component order.
bool DeliverEvent(GameObject& go, const std::string& method, const EventArg& arg) {
    // The method may add or destroy components: walk a snapshot and skip the destroyed. The
    // snapshot of the usual few targets lives on the stack, so an event allocates nothing.
    constexpr size_t kInline = 16;
    Ref<Component> inlineTargets[kInline];
    size_t count = 0;
    std::vector<Ref<Component>> more;
    for (const auto& owned : go.components()) {
        Component* c = owned.get();
        if (c->isDestroyed()) continue;
        const content::TypeReflection* r = content::reflection::Of(*c);
        if (!r || !r->FindMethod(method)) continue;
        if (count < kInline)
            inlineTargets[count++] = Ref<Component>(c);
        else
            more.emplace_back(c);
    }
    auto deliver = [&](const Ref<Component>& ref) {
        Component* c = ref.get();
        if (!c) return;
        const content::Method* m = content::reflection::Of(*c)->FindMethod(method);
        InvokeMethod(*c, method, ArgFor(m->arg, arg));
    };
    for (size_t i = 0; i < count; ++i) deliver(inlineTargets[i]);
    for (const Ref<Component>& ref : more) deliver(ref);
    return count > 0;
}

// Event-callable operations with defaulted parameters, reached with their defaults.
void AddMethod(content::TypeReflection& r, std::string name, content::ArgKind arg,
               std::function<void(void*, const content::EventArg&)> invoke) {
    r.methods.push_back({std::move(name), arg, std::move(invoke)});
}

}  // namespace

void RegisterMotionTypes() {
    // A particle system makes room for the most particles it can keep alive when enabled.
    content::AddComponentCost("particles", [](const Component& c, content::ContentCounts& n) {
        if (auto* p = dynamic_cast<const ParticleSystem*>(&c)) n.particles += p->PeakParticles();
    });
    using content::ArgKind;
    using content::FieldHint;
    using content::Reflect;

    content::ReflectEnum<EmitterShape>({{"Sphere", EmitterShape::Sphere},
                                        {"Cone", EmitterShape::Cone},
                                        {"Box", EmitterShape::Box}});

    RegisterAnimationKinds();

    auto animator = Reflect<Animator>()
                        .Field("controller", &Animator::controller)
                        .Field("applyRootMotion", &Animator::applyRootMotion)
                        .Field("speed", &Animator::speed)
                        .Field("animateUnseen", &Animator::animateUnseen);
    content::TypeReflection& ar = animator.reflection();
    AddMethod(ar, "Play", ArgKind::String, [](void* self, const content::EventArg& a) {
        static_cast<Animator*>(self)->Play(a.s);
    });
    AddMethod(ar, "SetTrigger", ArgKind::String, [](void* self, const content::EventArg& a) {
        static_cast<Animator*>(self)->SetTrigger(a.s);
    });
    AddMethod(ar, "ResetTrigger", ArgKind::String, [](void* self, const content::EventArg& a) {
        static_cast<Animator*>(self)->ResetTrigger(a.s);
    });

    Reflect<ParticleBurst>()
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count);
    auto particles =
        Reflect<ParticleSystem>()
            .Field("duration", &ParticleSystem::duration)
            .Field("looping", &ParticleSystem::looping)
            .Field("playOnCreate", &ParticleSystem::playOnCreate)
            .Field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("startLifetimeMin", &ParticleSystem::startLifetimeMin)
            .Field("startLifetimeMax", &ParticleSystem::startLifetimeMax)
            .Field("startSpeedMin", &ParticleSystem::startSpeedMin)
            .Field("startSpeedMax", &ParticleSystem::startSpeedMax)
            .Field("startSizeMin", &ParticleSystem::startSizeMin)
            .Field("startSizeMax", &ParticleSystem::startSizeMax)
            .Field("startColorMin", &ParticleSystem::startColorMin, FieldHint::Color)
            .Field("startColorMax", &ParticleSystem::startColorMax, FieldHint::Color)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("bursts", &ParticleSystem::bursts)
            // Stored as an int so the renderer's side needs no enum; files name the shape.
            .Property<EmitterShape>(
                "shape",
                +[](const ParticleSystem& p) { return static_cast<EmitterShape>(p.shape); },
                +[](ParticleSystem& p, const EmitterShape& s) { p.shape = static_cast<int>(s); })
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .Field("shapeAngle", &ParticleSystem::shapeAngle)
            .Field("shapeBoxSize", &ParticleSystem::shapeBoxSize)
            .Field("randomSeed", &ParticleSystem::randomSeed)
            .Method("Play", &ParticleSystem::Play)
            .Method("Clear", &ParticleSystem::Clear)
            .Method("Emit", &ParticleSystem::Emit);
    AddMethod(
        particles.reflection(), "Stop", ArgKind::None,
        [](void* self, const content::EventArg&) { static_cast<ParticleSystem*>(self)->Stop(); });

    Animator::SetEventHook(DeliverEvent);
}

}  // namespace eng::motion
