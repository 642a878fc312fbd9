// Reference-counted COM objects without a framework (Windows only).
//
// A class T of the apartment model derives from ObjectRoot and from its
// interfaces, leaves the three IUnknown methods to a wrapper, and declares
// its interface map:
//
//   static const InterfaceEntry<T> kInterfaceMap[];  // ends with {nullptr, nullptr}
//   HRESULT FinalConstruct();                          // optional second stage
//
// The wrappers supply IUnknown:
//   ComObject<T>           an object on its own: counts its references and
//                          deletes itself at zero;
//   ComAggObject<T>        an object created inside an aggregate: its own
//                          IUnknown does not delegate (the outer object holds
//                          it), and it contains a
//   ComContainedObject<T>  whose interfaces send QueryInterface, AddRef and
//                          Release to the outer object, as the rules of
//                          aggregation ask.
// Both wrappers hold a lock on the module while they live, so that the DLL
// is not unloaded under a live object.  Creator<T>::CreateInstance is what
// a ClassFactory calls.
#ifndef TVR_PLATFORM_COM_COM_OBJECT_H
#define TVR_PLATFORM_COM_COM_OBJECT_H

#include <windows.h>
#include <unknwn.h>

#include <new>

#include "platform/com/com_module.h"

namespace tvr {
namespace com {

// One row of an interface map: the interface identifier and the conversion
// of the object to that interface.  IUnknown is answered by the first row.
template <class T>
struct InterfaceEntry {
  const IID* iid;
  IUnknown* (*get)(T* object);
};

// The conversion for a row: InterfaceOf<T, Ikoriva50>.
template <class T, class Interface>
IUnknown* InterfaceOf(T* object) {
  return static_cast<Interface*>(object);
}

// Looks `iid` up in T's interface map.  The interface handed out is
// AddRef'ed through itself, so the wrapper decides whose count goes up.
template <class T>
HRESULT QueryInterfaceByMap(T* object, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const InterfaceEntry<T>* map = T::kInterfaceMap;
  IUnknown* found = nullptr;
  if (IsEqualIID(iid, IID_IUnknown)) {
    found = map[0].get(object);
  } else {
    for (const InterfaceEntry<T>* e = map; e->iid != nullptr; ++e) {
      if (IsEqualIID(iid, *e->iid)) {
        found = e->get(object);
        break;
      }
    }
  }
  if (found == nullptr) return E_NOINTERFACE;
  found->AddRef();
  *out = found;
  return S_OK;
}

// The reference count of an object.  Interlocked: an apartment object is
// called on its own thread, but a client may hand a pointer across threads
// (marshalled or not), and a count that tears would free a live object.
class ObjectRoot {
 public:
  ULONG InternalAddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG InternalRelease() { return static_cast<ULONG>(InterlockedDecrement(&references_)); }

  // The second stage of construction, after the wrapper exists and holds
  // one reference; a failure destroys the object.  Classes hide it.
  HRESULT FinalConstruct() { return S_OK; }

 protected:
  ObjectRoot() = default;
  ~ObjectRoot() = default;
  ObjectRoot(const ObjectRoot&) = delete;
  ObjectRoot& operator=(const ObjectRoot&) = delete;

 private:
  LONG references_ = 0;
};

// An object created on its own.
template <class T>
class ComObject final : public T {
 public:
  ComObject() { TheModule().Lock(); }
  ~ComObject() { TheModule().Unlock(); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return QueryInterfaceByMap<T>(this, iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return this->InternalAddRef(); }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = this->InternalRelease();
    if (left == 0) delete this;
    return left;
  }
};

// The object inside an aggregate: every interface it hands out speaks for
// the aggregate, so its IUnknown methods are the outer object's.
template <class T>
class ComContainedObject final : public T {
 public:
  explicit ComContainedObject(IUnknown* outer) : outer_(outer) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

  // The inner object's own answer, for the aggregate's non-delegating
  // IUnknown.
  HRESULT QueryOwnInterface(REFIID iid, void** out) { return QueryInterfaceByMap<T>(this, iid, out); }

 private:
  // Not counted: the outer object owns the aggregate, and a reference from
  // the inner one would keep it alive for ever.
  IUnknown* outer_;
};

// The aggregated form: the IUnknown that the outer object holds.  It counts
// the inner object's own references (in the contained object's root) and
// answers IUnknown with itself, every other interface from the map.
template <class T>
class ComAggObject final : public IUnknown {
 public:
  explicit ComAggObject(IUnknown* outer) : contained_(outer) { TheModule().Lock(); }
  ~ComAggObject() { TheModule().Unlock(); }

  HRESULT FinalConstruct() { return contained_.FinalConstruct(); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      AddRef();
      *out = static_cast<IUnknown*>(this);
      return S_OK;
    }
    return contained_.QueryOwnInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return contained_.InternalAddRef(); }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = contained_.InternalRelease();
    if (left == 0) delete this;
    return left;
  }

 private:
  ComContainedObject<T> contained_;
};

// Creates an object of class T: plain without an outer object, aggregated
// with one.  An aggregate may only ask for IUnknown (the outer object must
// hold the inner one's own IUnknown), else CLASS_E_NOAGGREGATION.
template <class T>
struct Creator {
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer == nullptr) return Finish(new (std::nothrow) ComObject<T>(), iid, out);
    if (!IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return Finish(new (std::nothrow) ComAggObject<T>(outer), iid, out);
  }

 private:
  template <class Wrapper>
  static HRESULT Finish(Wrapper* object, REFIID iid, void** out) {
    if (object == nullptr) return E_OUTOFMEMORY;
    // One reference through the second stage and the query; releasing it
    // destroys the object when either failed.
    object->AddRef();
    HRESULT hr = object->FinalConstruct();
    if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
};

}  // namespace com
}  // namespace tvr

#endif  // TVR_PLATFORM_COM_COM_OBJECT_H
