#pragma once

#include <cstddef>
#include <vector>

namespace ms {

// What one engine runs with, one object per type: its systems, its template and asset tables, the
// platform services, the audio output. Whoever makes a service registers it with the engine it
// belongs to and takes it away before it goes, so two engines in one process never reach each
// other's. A lookup is an index into a short vector.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // Replaces whatever T was; null takes it away.
    template <class T> void Register(T* service) { Entry(KeyOf<T>()) = static_cast<void*>(service); }
    // Takes `service` away if it is still the one registered for T (a newer one stays).
    template <class T> void Unregister(const T* service) {
        void*& entry = Entry(KeyOf<T>());
        if (entry == static_cast<const void*>(service)) entry = nullptr;
    }
    // Null when nothing is registered for T.
    template <class T> T* Find() const {
        const std::size_t key = KeyOf<T>();
        return key < entries_.size() ? static_cast<T*>(entries_[key]) : nullptr;
    }
    // For services the engine always has; asking for a missing one is a programming error.
    template <class T> T& Get() const { return *Checked(Find<T>()); }

    // How many services are registered.
    std::size_t Count() const;

private:
    static std::size_t NextKey();
    template <class T> static std::size_t KeyOf() {
        static const std::size_t key = NextKey();
        return key;
    }
    template <class T> static T* Checked(T* service) {
        if (!service) Missing();
        return service;
    }
    [[noreturn]] static void Missing();
    void*& Entry(std::size_t key) {
        if (key >= entries_.size()) entries_.resize(key + 1, nullptr);
        return entries_[key];
    }

    std::vector<void*> entries_;
};

}  // namespace ms
