#pragma once

// Internal to the data layer: access to the Firebird client's master interface and the
// one place where its exceptions become DbError.

#include <firebird/Interface.h>

#include <utility>

#include "DbError.h"

namespace ortelan::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// The embedded engine needs a writable lock folder; the system one belongs to the
// firebird group, so a normal user gets a private one.
void prepareEmbeddedEngine();

// Makes `folder` a folder only `owner` may use: creates it owner-only, and accepts an
// existing one only when it is a real folder (no link) of that owner closed to everyone
// else, since the engine's lock files in it decide who may open a database. Returns the
// Turkish reason when it cannot be used, empty when it can.
QString usePrivateFolder(const QString& folder, unsigned owner);

DbError toDbError(const Firebird::IStatus* status);

// A status wrapper that throws FbException on error and is disposed on scope exit.
class Status {
  public:
    Status() : wrapper_(master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

  private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Owns one client interface until taken; released (or disposed, for builders) on every
// path out of a scope, errors included.
template <class T>
class Owned {
  public:
    explicit Owned(T* p = nullptr) : p_(p) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T* take() { return std::exchange(p_, nullptr); }
    void reset(T* p = nullptr) {
        if (p_) {
            if constexpr (requires(T * t) { t->dispose(); })
                p_->dispose();
            else
                p_->release();
        }
        p_ = p;
    }

  private:
    T* p_;
};

// Runs f(status) and turns a client failure into DbError.
template <class F>
decltype(auto) call(F&& f) {
    Status status;
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException& e) {
        throw toDbError(e.getStatus());
    }
}

}  // namespace ortelan::db::fb
