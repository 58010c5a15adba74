#pragma once

#include <sys/types.h>

// A user id (and group id of the same number) that no process on the system
// has, as its real, effective, saved or file-system id, and that no user or
// group entry names: a program run under it is that user's only process, so
// RLIMIT_NPROC counts its tasks alone. setresuid needs no entry in
// /etc/passwd. The number is drawn from the caller's process id, so that
// tests running at the same time get different ones. Throws
// std::runtime_error when every candidate is taken.
uid_t UnusedUserId();

// The tasks (threads) on the system whose real user is `uid`: what the
// kernel holds against RLIMIT_NPROC when a task of that user starts another.
int TasksOfUser(uid_t uid);
