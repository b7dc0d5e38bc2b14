// What a node that knows its container offers the container: a node refers to its container
// without holding it (the container holds the node), so the container tells the node when it
// lets go of it, by removal or by its own end.
#ifndef QKTNodeContainerMember_h
#define QKTNodeContainerMember_h

class CATBaseUnknown;

class QKTNodeContainerMember {
 public:
  // The container (its component) no longer holds the node: forget it when it is the node's.
  virtual void LeaveContainer(const CATBaseUnknown* ipContainer) = 0;

 protected:
  ~QKTNodeContainerMember() = default;
};

// The member part of a node component, or null for a node that keeps no container.
QKTNodeContainerMember* QKTFindContainerMember(const CATBaseUnknown* ipNode);

#endif
