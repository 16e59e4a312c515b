// test_writer_modules.cpp -- PMGZ32, PMTAR32 and PMLZH32 through their exports over archives as
// today's writers make them.
