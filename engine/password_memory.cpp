/*
 * Hands a reader the passwords that have already opened files, and turns to the caller's source
 * only when those run out. opened() fills the list that next_password() walks; a new path or a
 * refusal count of 0 restarts the walk.
 */
#include "engine/password_memory.h"

PasswordMemory::Answer PasswordMemory::next_password(const std::string& path, int refused) {
    if (refused == 0 || path != file_) {
        file_ = path;
        offered_ = 0;
        skipped_ = 0;
    }
    if (offered_ < known_.size()) return {known_[offered_++].copy(), false};
    if (!asker_) return {};
    // With two remembered passwords refused, the asker is passed 2 - 2 + 0 = 0. If it answers with
    // a known one, it is passed 1 next, and that rising count has to move it on for the loop to
    // end.
    for (;;) {
        // What the reader counts as refused includes what was offered from
        // memory; the asker counts only its own passwords.
        Answer answer = asker_->next_password(path, refused - static_cast<int>(offered_) + skipped_);
        if (!answer.password || !known(*answer.password)) return answer;
        ++skipped_;  // already tried on this file: it cannot open it
    }
}

void PasswordMemory::opened(const std::string& path, const formats::Password& password) {
    if (asker_) asker_->opened(path, password);
    if (!known(password)) known_.push_back(password.copy());
}

bool PasswordMemory::known(const formats::Password& password) const {
    for (const auto& k : known_)
        if (k.text() == password.text()) return true;
    return false;
}

bool PasswordMemory::answers_unasked(const std::string& path, int refused) const {
    // Works out the restart next_password() would make, without making it.
    const bool fresh = refused == 0 || path != file_;
    const std::size_t offered = fresh ? 0 : offered_;
    if (offered < known_.size()) return true;
    if (!asker_) return true;
    return asker_->answers_unasked(path, refused - static_cast<int>(offered) + (fresh ? 0 : skipped_));
}

void PasswordMemory::opening_slowly(const std::string& path) {
    if (slow_) slow_(path);
}
