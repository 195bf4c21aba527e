#pragma once

// The base object of the 3D scene library: a named, counted element with a local
// transform, a 16-bit flag word, an integer id and a place in a tree. Cameras, lights,
// dummies, the scene root and every drawable object derive from it.
//
// The tree links are intrusive: a parent holds a reference to its first child and each
// child to its next sibling, so a subtree lives as long as something holds its root;
// the parent and previous-sibling links are plain back pointers. New children go to the
// front of the child list, and every walk is pre-order (a node, then its children's
// subtrees in child-list order), so a parent is always visited before its children.

#include <cstdint>
#include <utility>
#include <vector>

#include "lang/Object.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float3x3.h"
#include "math/std/float3x4.h"

namespace hgr {

class Node : public lang::Object {
 public:
  // Opaque to the library: the node stores the pointer and never touches it.
  class UserData {
   protected:
    ~UserData() = default;
  };

  // The class ids, as they stand unshifted in flag bits 4-8.
  enum NodeClassId {
    NODE_OTHER = 0,
    NODE_CAMERA = 16,
    NODE_CONSOLE = 32,
    NODE_DUMMY = 48,
    NODE_LIGHT = 64,
    NODE_SCENE = 80,
    NODE_LINES = 96,
    NODE_MESH = 112,
    NODE_VISUAL = 128,
    NODE_PARTICLESYSTEM = 144,
  };

  // Flag bits.
  enum Flags {
    NODE_ENABLED = 0x1,
    // The light type of hgr::Light.
    NODE_LIGHTTYPE = 0xC,
    NODE_CLASSID = 0x1F0,
    // A visual's bound box is in world space.
    NODE_BOUNDWORLD = 0x200,
  };

  // Unlinked, enabled, identity transform, empty name, id 0.
  Node();
  // Copies the transform, flags, cached transform index and name and deep-copies the
  // children (in the same order) through their clone; user data null, id 0.
  Node(const Node& other);
  // Unlinks this node and every child; the children become roots of their own.
  ~Node() override;

  Node& operator=(const Node&) = delete;

  // A new deep copy of the same class.
  virtual Node* clone() const;
  // The names of the subtree, indented four spaces per ancestor, through the debug print.
  virtual void printHierarchy() const;

  // Makes this node the first child of parent (after unlinking it from where it was).
  // Throws lang::Exception for a null parent and for a parent that is this node or one
  // of its descendants; the tree is then left as it was.
  void linkTo(Node* parent);
  // Removes this node from its parent's child list; nothing without a parent.
  void unlink();

  // The pre-order successor of this node inside the subtree of root, or null when the
  // walk is done.
  Node* next(const Node* root) const;
  // The topmost ancestor; this node when it has no parent.
  Node* root() const;
  // The number of ancestors.
  int depth() const;
  // True when node is a strict ancestor of this node.
  bool hasParent(const Node* node) const;

  void setTransform(const math::float3x4& transform) { m_transform = transform; }
  void setPosition(const math::float3& position) { m_transform.setTranslation(position); }
  void setRotation(const math::float3x3& rotation) { m_transform.setRotation(rotation); }
  // The product of the local transforms from the root down to this node.
  math::float3x4 worldTransform() const;
  // Calls visit(node, transform) for this node and each node of its subtree in
  // pre-order, transform being base × the local transforms from this node down to that
  // node (base = the parent's world transform gives world transforms). Each product is
  // made once, so the walk stays linear however deep the tree is, where a worldTransform
  // per node is quadratic over a chain.
  template <class Visit>
  void walkTransforms(const math::float3x4& base, Visit&& visit) const;
  // Turns the node about its world position so that its local Z axis points at the
  // world-space target. A target at (or within 1e-5 of) the node's position, or one that
  // is not a number, leaves the transform unchanged.
  void lookAt(const math::float3& target, const math::float3& up);
  // The same, aiming at the target node's world position; a null target throws
  // lang::Exception.
  void lookAt(const Node* target, const math::float3& up);

  // Replaces flag bits 4-8 only.
  void setClassId(NodeClassId id) { m_flags = uint16_t(id + (m_flags & 0xFE0F)); }
  void setID(int id) { m_id = id; }
  void setName(const lang::String& name) { m_name = name; }
  void setEnabled(bool enabled);
  // This node and every node of its subtree.
  void setEnabledHierarchy(bool enabled);
  void setUserData(UserData* userData) { m_userData = userData; }
  // Restores stored flag bits, keeping the class id this node was constructed with.
  void setFlags(int flags) {
    m_flags = uint16_t((flags & ~NODE_CLASSID & 0xFFFF) | (m_flags & NODE_CLASSID));
  }
  // Written by the camera that prepares a frame: this node's place in its cache. A full
  // int, so trees of more than 32767 nodes index their cache correctly.
  void setCachedTransformIndex(int index) { m_cachedTransformIndex = index; }

  const math::float3x4& transform() const { return m_transform; }
  const lang::String& name() const { return m_name; }
  int id() const { return m_id; }
  Node* parent() const { return m_parent; }
  Node* firstChild() const { return m_firstChild; }
  Node* nextSibling() const { return m_nextSibling; }
  Node* previousSibling() const { return m_previousSibling; }
  bool enabled() const { return (m_flags & NODE_ENABLED) != 0; }
  NodeClassId classId() const { return NodeClassId(m_flags & NODE_CLASSID); }
  int flags() const { return m_flags; }
  UserData* userData() const { return m_userData; }
  int cachedTransformIndex() const { return m_cachedTransformIndex; }

  // The first node of the whole tree (from root) with the id. Throws lang::Exception
  // "Node with id \"{0}\" not found in scene \"{1}\"." when there is none.
  Node* find(int id) const;
  // The first node of the whole tree with the name. Throws lang::Exception
  // "Node named \"{0}\" not found in scene \"{1}\"." naming the root.
  Node* getNodeByName(const lang::String& name) const;
  // The same over this node and its subtree; the message names this node.
  Node* getNodeByNameFromSubtree(const lang::String& name);
  // The same searches without the exceptions: null when absent.
  Node* findNodeByName(const lang::String& name) const;
  Node* findNodeByNameFromSubtree(const lang::String& name);

 protected:
  // Writes the flag word as it is (the class id included).
  void setFlagBits(int flags) { m_flags = uint16_t(flags); }

 private:
  // Unlinks without holding a reference to this node.
  void detach();
  // Unlinks every child, appending each to out.
  void takeChildren(std::vector<lang::Ptr<Node> >& out);
  // Unlinks every child and frees each subtree no one else holds, without recursion.
  void releaseChildren();
  // Links a clone of each node below other under the matching clone here, in order,
  // without recursion, each clone copying no children of its own.
  void copyChildren(const Node& other);
  // The first node of the subtree of start with the name, or null.
  static Node* findByName(Node* start, const lang::String& name);

  math::float3x4 m_transform;
  uint16_t m_flags;
  int m_cachedTransformIndex;
  Node* m_parent;
  lang::Ptr<Node> m_firstChild;
  lang::Ptr<Node> m_nextSibling;
  Node* m_previousSibling;
  lang::String m_name;
  UserData* m_userData;
  int m_id;
};

template <class Visit>
void Node::walkTransforms(const math::float3x4& base, Visit&& visit) const {
  // The walk's path from this node down to the current one, with each one's transform.
  std::vector<std::pair<const Node*, math::float3x4> > path;
  for (const Node* node = this; node; node = node->next(this)) {
    while (!path.empty() && path.back().first != node->m_parent) {
      path.pop_back();
    }
    const math::float3x4 transform = (path.empty() ? base : path.back().second) * node->m_transform;
    path.emplace_back(node, transform);
    visit(const_cast<Node*>(node), transform);
  }
}

}  // namespace hgr
