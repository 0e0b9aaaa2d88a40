// The view tree: every node on the screen is an ssView; an ssGroup owns an ordered ring of child
// views and a focus child and routes numbered messages into its subtree. Both are virtual bases, so
// that an object may be a drawing view and a group at once while holding a single ssView part.
// Main thread only.
#pragma once

#include <cstdint>

struct DrawContext;
class ssGroup;

// Flags word of a view; other bits belong to derived classes.
constexpr uint16_t VF_VISIBLE = 1;
constexpr uint16_t VF_FOCUS = 4;

// View messages. `a` and `b` are pointer-sized arguments whose meaning is the message's.
enum ViewMessage : uint32_t {
  VM_COUNT = 0,              // a: int32_t* counter, + 1 per view of the subtree
  VM_ATTACHED = 1,           // sent to a child by AddChild
  VM_DETACHING = 2,          // sent by a view to itself at the start of Detach
  VM_CALLBACK = 0x4001,      // drawing views run their update callback
  VM_GETTRANSFORM = 0x4002,  // a: float** matrix out, b: TransformRecord* out
  VM_BUILDTRANSFORM = 0x4003,  // a: float* matrix, b: TransformRecord*
  VM_HITTEST = 0x4004,         // a: win::POINT*, b: ssView** out
  VM_COLLECTDIRTY = 0x4065,    // a: DxDraw::DxScreenSurface*, b: DxDraw::DirtyRectList*
  VM_ENDFRAME = 0x4066,
  VM_INVALIDATE = 0x4067,    // a: change flags
  VM_ADDDIRTYRECT = 0x4068,  // a: win::RECT*
  VM_PAINTWINDOW = 0x4069,   // a: win::RECT*, b: window handle
};

// Routes of SendMessage.
enum ViewRoute : int32_t {
  ROUTE_SELF = 0,        // own OnMessage
  ROUTE_FOCUS = 1,       // down the chain of focus children
  ROUTE_FIRSTCHILD = 2,  // down the chain of first children
  ROUTE_BROADCAST = 3,   // self, then every descendant, depth first
  ROUTE_FIND = 4,        // depth first until a view's OnMessage returns 0; that view is the result
};

class ssView {
 public:
  ssView() = default;
  ssView(const ssView&) = delete;
  ssView& operator=(const ssView&) = delete;

  // Leaves the parent (a group destroys its children first).
  virtual void Detach();
  // Detach, then delete. Views are destroyed only this way.
  virtual void Destroy();
  virtual intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b);
  virtual intptr_t SendMessage(int32_t route, uint32_t message, intptr_t a, intptr_t b);
  virtual void Update();
  virtual void Draw(DrawContext* context);
  virtual void SetFlag(uint16_t mask, int32_t on);
  virtual void Show();
  virtual void Hide();

  ssGroup* GetParent() const { return parent_; }
  // Null when this view is its parent's last (first) child.
  ssView* GetNextSibling() const;
  ssView* GetPrevSibling() const;
  uint16_t GetFlags() const { return flags_; }
  bool IsVisible() const { return (flags_ & VF_VISIBLE) != 0; }

 protected:
  virtual ~ssView() = default;

 private:
  friend class ssGroup;

  ssGroup* parent_ = nullptr;
  ssView* next_ = nullptr;  // the ring of the parent's children
  uint16_t flags_ = VF_VISIBLE;
};

class ssGroup : public virtual ssView {
 public:
  // Appends the view as the new last child and sends it VM_ATTACHED. A null view, a view still
  // attached somewhere, this group or its top ancestor is refused with a failed assertion; the
  // result says whether the view was attached.
  bool AddChild(ssView* view);
  // Unlinks the view from the ring; its own fields stay as they are. Nothing happens when it is not
  // a child of this group.
  void RemoveChild(ssView* view);
  void SetFocus(ssView* view);

  ssView* GetFirstChild() const { return tail_ ? tail_->next_ : nullptr; }
  ssView* GetLastChild() const { return tail_; }
  ssView* GetFocus() const { return focus_; }

  void Detach() override;
  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  intptr_t SendMessage(int32_t route, uint32_t message, intptr_t a, intptr_t b) override;
  void Update() override;
  void Draw(DrawContext* context) override;

 protected:
  ~ssGroup() override;

  // Calls `visit` on each child first to last. The next child is read before the call and the walk
  // ends after the child that was the last one when it was visited. A child that leaves the ring
  // during a call, the visited one or any other, moves the walk on past it (RemoveChild), so a call
  // may destroy its own view and its siblings.
  template <typename Visit>
  void ForEachChild(Visit visit) {
    ChildWalk walk{GetFirstChild(), walks_};
    walks_ = &walk;
    struct Unwind {
      ssGroup* group;
      ~Unwind() { group->walks_ = group->walks_->outer; }
    } unwind{this};
    while (ssView* child = walk.next) {
      walk.next = child == tail_ ? nullptr : child->next_;
      visit(child);
    }
  }

 private:
  // A walk over the children in progress: the child it visits next (null at the end), and the walk
  // it runs inside of, if any.
  struct ChildWalk {
    ssView* next;
    ChildWalk* outer;
  };

  ssView* tail_ = nullptr;
  ssView* focus_ = nullptr;
  ChildWalk* walks_ = nullptr;  // the innermost walk in progress
};
