// The class library's common base and its exception base. Desktop classes
// that the library's containers and files deal in derive from CObject.
#pragma once

class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Base of the library's exceptions. They are thrown by value and caught by
// reference; no exception leaves a deliverable's interface.
class CException : public CObject {
 public:
  ~CException() override = default;
};
