// The resources themselves are an object that Qt links into every program and
// test using tw_resources and registers at start-up; this file only gives the
// library a source of its own.
