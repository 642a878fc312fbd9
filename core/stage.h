// Stream stages: a converter's steps run over text that arrives in pieces.
//
// A stage owns a window of input units and writes into the window of the
// stage after it (or the stream's output window).  It runs a step only
// where the step sees exactly what it would see in the whole text: while
// at least kStepReach units are buffered past the step's position, or once
// the input is final (the window then ends in a terminator, as the whole
// text does).  What it holds back is therefore less than kStepReach units,
// plus whatever state its rule carries (the keyboard's dead consonants,
// the ANSI reader's virama, the Braille word and number state).
//
// A rule is a small struct:
//   using In = ...; using Out = ...;      the unit types
//   struct State { ... };                 carried from step to step
//   int32_t Step(const In* at, std::size_t available, Piece<Out>& piece,
//                State& state, Loss& loss) const;
//        one step at `at`, `available` units buffered there (the step never
//        reads past them, nor past kStepReach units); returns the units
//        consumed (at least 1)
//   void Finish(State& state, Piece<Out>& piece) const;
//        after the last step of a text: what the state still holds
#ifndef TVR_CORE_STAGE_H
#define TVR_CORE_STAGE_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/step_loop.h"

namespace tvr {

// Most units any step reads from its position on.  The control-run copy
// reads 31; every other rule reads a table key and a few units after it,
// and no table key is longer than 8 units (a test checks every map).
constexpr std::size_t kStepReach = 40;

// Units a window holds.
constexpr std::size_t kWindowUnits = 8192;

// What a stream has lost: characters that were dropped, replaced by "?" or
// by U+FFFD.  The first one's input offset and code point are kept.
struct LossLog {
  uint64_t count = 0;
  uint64_t firstAt = 0;
  uint32_t firstChar = 0;

  void Add(uint64_t at, uint32_t character) {
    if (count++ == 0) {
      firstAt = at;
      firstChar = character;
    }
  }
};

// A step's view of the log: losses are recorded at the input offset the
// step's first unit came from.
class Loss {
 public:
  Loss(LossLog& log, uint64_t at) : log_(log), at_(at) {}
  void Add(uint32_t character) { log_.Add(at_, character); }

 private:
  LossLog& log_;
  uint64_t at_;
};

// Units waiting for a stage, each with the input offset it came from.
// [begin, end) is unread; data[end] is kept zero, the terminator a final
// step may meet.
template <class Unit>
class Window {
 public:
  bool Allocate() {
    data_.reset(new (std::nothrow) Unit[kWindowUnits + 1]);
    origin_.reset(new (std::nothrow) uint64_t[kWindowUnits]);
    Clear();
    return data_ != nullptr && origin_ != nullptr;
  }

  void Clear() {
    begin = end = 0;
    final = false;
    if (data_ != nullptr) data_[0] = 0;
  }

  // Room at the end, after moving the unread units to the front.
  std::size_t Room() {
    if (begin > 0 && kWindowUnits - end < kWindowUnits / 2) {
      std::memmove(data_.get(), data_.get() + begin, (end - begin) * sizeof(Unit));
      std::memmove(origin_.get(), origin_.get() + begin, (end - begin) * sizeof(uint64_t));
      end -= begin;
      begin = 0;
      data_[end] = 0;
    }
    return kWindowUnits - end;
  }

  std::size_t Unread() const { return end - begin; }
  Unit* Data() { return data_.get(); }
  uint64_t* Origin() { return origin_.get(); }

  // Marks `n` units appended at `end` as written.
  void Commit(std::size_t n) {
    end += n;
    data_[end] = 0;
  }

  // Takes `n` units at `begin`.
  void Consume(std::size_t n) {
    begin += n;
    if (begin == end) begin = end = 0, data_[0] = 0;
  }

  std::size_t begin = 0;
  std::size_t end = 0;
  bool final = false;  // nothing more will be appended to this text

 private:
  std::unique_ptr<Unit[]> data_;
  std::unique_ptr<uint64_t[]> origin_;
};

// One stage of a stream, whatever its rule.
class Stage {
 public:
  virtual ~Stage() = default;
  // Runs steps while it can.  Returns whether anything moved.
  virtual bool Run(LossLog& lost) = 0;
  // Forgets the text in progress.
  virtual void Reset() = 0;
  // The last text's input is all converted and its end written.
  virtual bool Done() const = 0;
};

// A rule whose State has `unitOffsets` (one per unit of the last piece)
// takes several characters in a step and says, for each unit it wrote, how
// many input units after the step's first its character began; every other
// rule's units all come from the step's first input unit.
template <class State, class = void>
struct HasUnitOffsets : std::false_type {};
template <class State>
struct HasUnitOffsets<State, decltype(void(std::declval<State&>().unitOffsets[0]))> : std::true_type {};

template <class Rule>
class StepStage final : public Stage {
 public:
  using In = typename Rule::In;
  using Out = typename Rule::Out;
  using State = typename Rule::State;

  StepStage(const Rule& rule, State start, Window<Out>* out) : rule_(rule), start_(start), state_(start), out_(out) {}

  bool Allocate() { return in_.Allocate(); }
  Window<In>& Input() { return in_; }

  bool Run(LossLog& lost) override {
    bool moved = false;
    In* const data = in_.Data();
    const uint64_t* const origin = in_.Origin();
    // The output's room, counted down by each piece; the window is asked
    // again (and may move its unread units to the front) only when the
    // count runs low.
    std::size_t room = 0;
    while (in_.Unread() > 0) {
      const std::size_t available = in_.Unread();
      if (!in_.final && available < kStepReach) break;
      if (room <= static_cast<std::size_t>(kMaxPiece + 1)) {
        room = out_->Room();
        if (room <= static_cast<std::size_t>(kMaxPiece)) return moved;
      }
      Piece<Out> piece;
      piece.units = out_->Data() + out_->end;
      const uint64_t from = origin[in_.begin];
      Loss loss(lost, from);
      const int32_t consumed = rule_.Step(data + in_.begin, available, piece, state_, loss);
      // A step's piece, and the Braille level indicator that may precede it.
      assert(consumed >= 1 && piece.length >= 0 && piece.length <= kMaxPiece + 1);
      std::size_t n = static_cast<std::size_t>(consumed);
      // A final step may count the units of an escape cut short by the end.
      if (n > available) n = available;
      Emit(piece, from, HasUnitOffsets<State>());
      room -= static_cast<std::size_t>(piece.length);
      in_.Consume(n);
      moved = true;
    }
    if (in_.final && in_.Unread() == 0 && !finished_) {
      if (out_->Room() <= static_cast<std::size_t>(kMaxPiece)) return moved;
      Piece<Out> piece;
      piece.units = out_->Data() + out_->end;
      rule_.Finish(state_, piece);
      assert(piece.length >= 0 && piece.length <= kMaxPiece);
      Emit(piece, lastOrigin_, std::false_type());
      finished_ = true;
      out_->final = true;
      moved = true;
    }
    return moved;
  }

  void Reset() override {
    in_.Clear();
    state_ = start_;
    finished_ = false;
    lastOrigin_ = 0;
  }

  bool Done() const override { return finished_; }

 private:
  void Emit(const Piece<Out>& piece, uint64_t from, std::false_type) {
    uint64_t* o = out_->Origin() + out_->end;
    for (int32_t i = 0; i < piece.length; ++i) o[i] = from;
    out_->Commit(static_cast<std::size_t>(piece.length));
    lastOrigin_ = from;
  }
  void Emit(const Piece<Out>& piece, uint64_t from, std::true_type) {
    uint64_t* o = out_->Origin() + out_->end;
    for (int32_t i = 0; i < piece.length; ++i) o[i] = from + state_.unitOffsets[i];
    out_->Commit(static_cast<std::size_t>(piece.length));
    lastOrigin_ = from;
  }

  const Rule rule_;
  const State start_;
  State state_;
  Window<In> in_;
  Window<Out>* out_;
  bool finished_ = false;
  uint64_t lastOrigin_ = 0;
};

}  // namespace tvr

#endif  // TVR_CORE_STAGE_H
