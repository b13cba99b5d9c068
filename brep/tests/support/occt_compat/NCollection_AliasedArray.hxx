// Stand-in for an Open CASCADE 7.6 header that the installed development package leaves
// out (Poly_ArrayOfNodes.hxx includes it, and BRep_Builder.hxx and BRep_Tool.hxx include
// that through Poly_Triangulation.hxx). Only the test converter includes it, which never
// touches a triangulation: the declarations are there for the inline code of those headers
// to compile; the members follow the library's layout. The build adds its folder only while
// the library's own header is missing.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard.hxx>
#include <Standard_DefineAlloc.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_TypeMismatch.hxx>

#include <cstring>
#include <utility>

// An array of raw bytes cut into elements of myStride bytes; the element type is known only to the
// accessor templates. myDeletable tells whether the object owns myData or merely views it, and
// only an owner frees the buffer. The declared move constructor removes the implicit assignment
// operators, so Move() is the way to assign.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
 public:
  DEFINE_STANDARD_ALLOC

  explicit NCollection_AliasedArray(Standard_Integer theStride)
      : myData(NULL), myStride(theStride), mySize(0), myDeletable(Standard_False) {}

  // Owns its buffer, whose bytes are left uninitialised; a length of 0 allocates nothing.
  NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
      : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(Standard_True) {
    if (mySize > 0) {
      myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
      if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray");
    }
  }

  // A deep copy: the new array owns its buffer even when theOther only views foreign memory. The
  // flag stays false for an empty source, where there is nothing to free.
  NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
      : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize),
        myDeletable(Standard_False) {
    if (mySize > 0) {
      myDeletable = Standard_True;
      myData = (Standard_Byte*)Standard::AllocateAligned(SizeBytes(), MyAlignSize);
      if (myData == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray");
      std::memcpy(myData, theOther.myData, SizeBytes());
    }
  }

  // Takes over the buffer together with the duty to free it. theOther keeps its pointer and size,
  // but only as a view that ends with the new owner's life.
  NCollection_AliasedArray(NCollection_AliasedArray&& theOther)
      : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
        myDeletable(theOther.myDeletable) {
    theOther.myDeletable = Standard_False;
  }

  // A view on the caller's theLength elements starting at theBegin: nothing is copied, so they
  // must outlive the array. The cast drops const, and SetValue writes straight into them.
  template <typename Type_t>
  NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
      : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength),
        myDeletable(Standard_False) {}

  ~NCollection_AliasedArray() {
    if (myDeletable) Standard::FreeAligned(myData);
  }

  Standard_Integer Stride() const { return myStride; }
  Standard_Integer Size() const { return mySize; }
  Standard_Integer Length() const { return mySize; }
  Standard_Boolean IsEmpty() const { return mySize == 0; }
  Standard_Integer Lower() const { return 0; }
  Standard_Integer Upper() const { return mySize - 1; }
  Standard_Boolean IsDeletable() const { return myDeletable; }
  Standard_Boolean IsAllocated() const { return myDeletable; }
  // Widened before multiplying: 100,000,000 elements of 24 bytes are 2.4e9 bytes, more than a
  // 32-bit int holds.
  Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

  NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
    // Without this test, moving an array onto itself would free the buffer it is about to keep.
    if (&theOther == this) return *this;
    if (myDeletable) Standard::FreeAligned(myData);
    myStride = theOther.myStride;
    mySize = theOther.mySize;
    myDeletable = theOther.myDeletable;
    myData = theOther.myData;
    theOther.myDeletable = Standard_False;
    return *this;
  }

  // With a stride of 24, index 2 starts at byte 48. The range check is a library macro that builds
  // without exceptions leave out, so callers must keep the index in [0, mySize).
  const Standard_Byte* value(Standard_Integer theIndex) const {
    Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize,
                                 "NCollection_AliasedArray::value()");
    return myData + size_t(myStride) * size_t(theIndex);
  }
  Standard_Byte* changeValue(Standard_Integer theIndex) {
    Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize,
                                 "NCollection_AliasedArray::changeValue()");
    return myData + size_t(myStride) * size_t(theIndex);
  }

  // Type_t must be the type the elements were stored as; the stride is not compared with its size.
  template <typename Type_t>
  const Type_t& Value(Standard_Integer theIndex) const {
    return *reinterpret_cast<const Type_t*>(value(theIndex));
  }
  template <typename Type_t>
  void SetValue(Standard_Integer theIndex, const Type_t& theValue) {
    *reinterpret_cast<Type_t*>(changeValue(theIndex)) = theValue;
  }
  template <typename Type_t>
  Type_t& ChangeValue(Standard_Integer theIndex) {
    return *reinterpret_cast<Type_t*>(changeValue(theIndex));
  }

 protected:
  Standard_Byte* myData;
  Standard_Integer myStride;
  Standard_Integer mySize;
  Standard_Boolean myDeletable;
};

#endif
