#pragma once

#include <functional>
#include <memory>
#include <utility>

// A program-wide object that comes into being on first use and can be released (and made
// again on a later use). The factory decides how it is made; by default with `new T()`.
template <class T>
class AutoNew {
public:
    AutoNew() = default;
    explicit AutoNew(std::function<std::unique_ptr<T>()> factory) : m_factory(std::move(factory)) {}
    AutoNew(const AutoNew&) = delete;
    AutoNew& operator=(const AutoNew&) = delete;

    T& get() {
        if (!m_object) m_object = m_factory ? m_factory() : std::make_unique<T>();
        return *m_object;
    }
    T* operator->() { return &get(); }
    T& operator*() { return get(); }

    // Whether the object exists now (does not make it).
    bool exists() const { return m_object != nullptr; }
    void reset() { m_object.reset(); }

private:
    std::function<std::unique_ptr<T>()> m_factory;
    std::unique_ptr<T> m_object;
};
