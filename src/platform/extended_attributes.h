// Copies the extended attributes of one open file to another: user
// attributes, POSIX ACLs (system.posix_acl_access), security labels and file
// capabilities alike, so that a file replaced by a new one keeps them.
#pragma once

namespace tovrin {

enum class AttributeCopy {
    Copied,      // the copy holds exactly the original's attributes
    NotPossible, // an attribute could not be read, set or removed
};

// Gives `copy` every extended attribute that `original` has, and takes away
// any that `original` lacks (such as an ACL inherited from the directory's
// default ACL when the copy was created). Nothing to copy on a file system
// without extended attributes counts as copied. Attributes the caller cannot
// see (trusted.* without privilege) are not listed by the system and cannot
// be copied either. Any other refusal (the file system does not take the
// attribute, the caller may not set it) returns NotPossible, with `copy`'s
// attributes then in an unspecified state.
AttributeCopy copy_extended_attributes(int original, int copy);

} // namespace tovrin
