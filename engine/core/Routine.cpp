#include "engine/core/Routine.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/BlockRecycler.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace engine {

double detail::ScaledNow() { return Time::TimeAsDouble(); }
double detail::RealNow() { return Time::RealtimeAsDouble(); }

namespace {
RoutineScheduler* g_current = nullptr;
}  // namespace

// Frames come from the reused blocks, so routines started every frame allocate nothing once a
// frame of their size has been used and given back.
void* Routine::promise_type::operator new(std::size_t size) { return TakeRecycledBlock(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { GiveRecycledBlock(frame, size); }

struct RoutineScheduler::Entry {
    uint64_t id = 0;
    Routine::Handle handle;
    Handle<Component> host;
    uint64_t parent = 0;      // routine waiting for this one, 0 when none
    int64_t yieldFrame = 0;   // the frame in which it last suspended
    // What it waits for, copied from its frame each time it suspends (only its own code sets
    // the wait, while it runs), so the end-of-frame and physics passes need not read every
    // suspended frame.
    RoutineWait::Kind waitKind = RoutineWait::Kind::NextFrame;
    double waitUntil = 0;  // the deadline of a time wait
    bool running = false;
    bool dead = false;
};

struct RoutineScheduler::Impl {
    // In start order, so ids only grow along the list: lookups by id are binary searches and
    // nothing besides the list has to be kept up to date when finished routines are swept out.
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    size_t deadCount = 0;
    int sweepBlock = 0;  // >0 while a resume pass walks the entries
    // Live routines another one waits for, and live routine ids by their host's object slot: a
    // stop or a host's disable walks the entries only when it can find something there, so
    // releasing pooled objects by the hundred a frame stays cheap. The per-slot lists keep their
    // room when emptied, so hosts that start and end routines every frame allocate nothing.
    size_t liveChildren = 0;
    std::vector<std::vector<uint64_t>> liveByHost;

    std::vector<uint64_t>& LiveOn(uint32_t slot) {
        if (slot >= liveByHost.size()) liveByHost.resize(std::max<size_t>(slot + 1, liveByHost.size() * 2));
        return liveByHost[slot];
    }
    void Started(const Entry& e) {
        LiveOn(e.host.Id().index).push_back(e.id);
        if (e.parent) ++liveChildren;
    }
    void MarkDead(Entry& e) {
        e.dead = true;
        ++deadCount;
        if (e.parent) --liveChildren;
        const uint32_t slot = e.host.Id().index;
        if (slot < liveByHost.size()) std::erase(liveByHost[slot], e.id);
    }

    size_t Locate(uint64_t id) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, uint64_t wanted) { return e.id < wanted; });
        return it != entries.end() && it->id == id ? static_cast<size_t>(it - entries.begin()) : entries.size();
    }
    Entry* Find(uint64_t id) {
        const size_t i = Locate(id);
        return i < entries.size() ? &entries[i] : nullptr;
    }
};

RoutineScheduler::RoutineScheduler() : impl_(new Impl) { g_current = this; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : impl_->entries)
        if (!e.dead && e.handle) e.handle.destroy();
    if (g_current == this) g_current = nullptr;
    delete impl_;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
    if (!routine.Valid()) return {};
    if (!host || !host->IsActiveAndEnabled()) {
        Log::Warning("A routine cannot start on a component that is inactive or disabled.", host);
        return {};
    }
    Entry e;
    e.id = impl_->nextId++;
    e.handle = routine.Release();
    e.host = Handle<Component>(host);
    e.yieldFrame = Time::FrameCount();
    const uint64_t id = e.id;
    impl_->Started(e);
    impl_->entries.push_back(std::move(e));
    Resume(impl_->entries.size() - 1);
    return RoutineHandle{id};
}

void RoutineScheduler::Reserve(const Component* host, size_t count) {
    if (host) impl_->LiveOn(host->Id().index).reserve(count);
}

uint64_t RoutineScheduler::StartChild(Routine::Handle parent, Routine child) {
    // Find the parent's entry to take its host.
    Component* host = nullptr;
    uint64_t parentId = 0;
    for (auto& e : impl_->entries)
        if (!e.dead && e.handle == parent) {
            host = e.host.Get();
            parentId = e.id;
            break;
        }
    if (!host) return 0;
    Entry e;
    e.id = impl_->nextId++;
    e.handle = child.Release();
    e.host = Handle<Component>(host);
    e.parent = parentId;
    e.yieldFrame = Time::FrameCount();
    uint64_t id = e.id;
    impl_->Started(e);
    impl_->entries.push_back(std::move(e));
    // The parent waits for the child before the child first runs, so a child that ends at once
    // is seen as finished.
    parent.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0, {}, id};
    Resume(impl_->entries.size() - 1);
    return id;
}

bool RoutineAwaiter::await_suspend(Routine::Handle parent) {
    RoutineScheduler* s = RoutineScheduler::Current();
    if (!s) return false;
    childId = s->StartChild(parent, std::move(routine));
    // Suspend only while the child still runs.
    return childId != 0 && s->IsRunning(RoutineHandle{childId});
}

void RoutineScheduler::Resume(size_t i) {
    Impl& d = *impl_;
    Routine::Handle h = d.entries[i].handle;
    d.entries[i].running = true;
    // No sweep runs while it does, so the entry keeps its place (routines it starts are added
    // at the end); only references into the list may move.
    ++d.sweepBlock;
    h.resume();
    --d.sweepBlock;
    Entry& e = d.entries[i];
    e.running = false;
    e.yieldFrame = Time::FrameCount();
    if (e.dead) {  // stopped while it ran: the frame can go now that it is suspended
        h.destroy();
        e.handle = {};
        return;
    }
    if (h.done()) Finish(i);
    else {
        e.waitKind = h.promise().wait.kind;
        e.waitUntil = h.promise().wait.until;
    }
}

void RoutineScheduler::Finish(size_t i) {
    Impl& d = *impl_;
    Entry& e = d.entries[i];
    std::exception_ptr error = e.handle.promise().error;
    uint64_t parent = e.parent;
    uint64_t id = e.id;
    e.handle.destroy();
    e.handle = {};
    d.MarkDead(e);
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("A routine stopped on an error: ") + ex.what(), e.host.Get());
        } catch (...) {
            Log::Error("A routine stopped on an unknown error.", e.host.Get());
        }
    }
    // A parent waiting on this routine goes on in the same frame.
    if (parent) {
        Entry* p = d.Find(parent);
        if (p && !p->dead && p->handle && p->handle.promise().wait.kind == RoutineWait::Kind::Child &&
            p->handle.promise().wait.child == id && !p->running) {
            Resume(d.Locate(parent));
        }
    }
    if (d.sweepBlock == 0) Sweep();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Entry* e = impl_->Find(handle.id);
    if (!e || e->dead) return;
    impl_->MarkDead(*e);
    uint64_t id = e->id;
    if (!e->running && e->handle) {
        e->handle.destroy();
        e->handle = {};
    }
    // A routine that waits on another stops it too.
    if (impl_->liveChildren == 0) return;
    for (size_t k = 0; k < impl_->entries.size(); ++k) {
        if (impl_->entries[k].parent == id && !impl_->entries[k].dead) Stop(RoutineHandle{impl_->entries[k].id});
    }
}

void RoutineScheduler::StopAll(const Component* host) {
    if (!host) return;
    const ObjectId hostId = host->Id();
    if (hostId.index >= impl_->liveByHost.size()) return;
    // Each stop takes its id off the slot's list (and may stop others there): take the ids one
    // at a time from the list itself. Routines of a dead host whose slot this one now holds stay
    // for the next pass to end.
    std::vector<uint64_t>& ids = impl_->liveByHost[hostId.index];
    for (size_t k = 0; k < ids.size();) {
        const uint64_t id = ids[k];
        Entry* e = impl_->Find(id);
        if (e && !e->dead && e->host.Id() == hostId) {
            Stop(RoutineHandle{id});
            k = 0;  // the list changed under the stop
        } else {
            ++k;
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    Entry* e = impl_->Find(handle.id);
    return e && !e->dead;
}

size_t RoutineScheduler::RunningCount() const { return impl_->entries.size() - impl_->deadCount; }

void RoutineScheduler::Sweep() {
    Impl& d = *impl_;
    if (d.deadCount == 0 || d.sweepBlock > 0) return;
    std::erase_if(d.entries, [](const Entry& e) { return e.dead && !e.running; });
    d.deadCount = 0;
    for (const Entry& e : d.entries)
        if (e.dead) ++d.deadCount;
}

void RoutineScheduler::ResumeFrame(int frame) {
    Impl& d = *impl_;
    double now = Time::TimeAsDouble();
    double real = Time::RealtimeAsDouble();
    ++d.sweepBlock;
    size_t n = d.entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = d.entries[i];
        if (e.dead || e.running || e.yieldFrame >= frame) continue;
        Component* host = e.host.Get();
        if (!host || !host->IsActiveAndEnabled()) {
            Stop(RoutineHandle{e.id});
            continue;
        }
        bool ready = false;
        switch (e.waitKind) {
            case RoutineWait::Kind::NextFrame: ready = true; break;
            case RoutineWait::Kind::ScaledTime: ready = now >= e.waitUntil; break;
            case RoutineWait::Kind::RealTime: ready = real >= e.waitUntil; break;
            case RoutineWait::Kind::Predicate: ready = e.handle.promise().wait.predicate(); break;
            default: break;
        }
        if (ready) Resume(i);
    }
    --d.sweepBlock;
    Sweep();
}

void RoutineScheduler::ResumeWaiting(RoutineWait::Kind kind) {
    Impl& d = *impl_;
    ++d.sweepBlock;
    size_t n = d.entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = d.entries[i];
        if (e.dead || e.running || e.waitKind != kind) continue;
        Component* host = e.host.Get();
        if (!host || !host->IsActiveAndEnabled()) {
            Stop(RoutineHandle{e.id});
            continue;
        }
        Resume(i);
    }
    --d.sweepBlock;
    Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() { ResumeWaiting(RoutineWait::Kind::EndOfFrame); }

void RoutineScheduler::ResumePhysicsStep() { ResumeWaiting(RoutineWait::Kind::PhysicsStep); }

}  // namespace engine

