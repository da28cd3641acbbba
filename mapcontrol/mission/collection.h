// Collection, the 1-based collection that holds the mission objects.
#pragma once
// The ordered, unkeyed collection the mission objects live in: positions are
// 1-based, add appends, remove closes the gap (later positions move down by
// one), item reads by position. Elements are values; for objects and shapes
// the value is a shared pointer, so a collection shares the object with
// whoever else holds it. Collections themselves are handed around as
// std::shared_ptr, so that a caller can replace a whole collection while
// another still works on the old one.

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace fenmap {

// Raised by item and remove for a position outside 1 to count.
class CollectionError : public std::out_of_range {
public:
    CollectionError(int index, int count)
        : std::out_of_range(QStringLiteral("Position %1 is outside the collection's 1 to %2.")
                                .arg(index)
                                .arg(count)
                                .toStdString()),
          mIndex(index) {}
    int index() const { return mIndex; }

private:
    int mIndex;
};

template <class T> class Collection {
public:
    using value_type = T;

    void add(T value) { mItems.push_back(std::move(value)); }
    int count() const { return static_cast<int>(mItems.size()); }
    // The element at a 1-based position; throws CollectionError outside 1 to count().
    const T& item(int index) const {
        check(index);
        return mItems[static_cast<std::size_t>(index - 1)];
    }
    // Removes the element at a 1-based position; throws CollectionError outside 1 to count().
    void remove(int index) {
        check(index);
        mItems.erase(mItems.begin() + (index - 1));
    }

    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

private:
    void check(int index) const {
        if (!(index >= 1 && index <= count()))
            throw CollectionError(index, count());
    }
    std::vector<T> mItems;
};

template <class T> using CollectionPtr = std::shared_ptr<Collection<T>>;

template <class T> CollectionPtr<T> makeCollection() {
    return std::make_shared<Collection<T>>();
}

} // namespace fenmap
