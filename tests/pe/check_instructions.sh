#!/bin/bash
# The 32-bit program runs on every CPU that Windows XP runs on, Pentium
# and Pentium MMX, AMD K6 and VIA C3 among them: its code, start-up
# included, holds no instruction that the Pentium lacks:
#   check_instructions.sh OBJDUMP PROGRAM.exe
# objdump disassembles it, in Intel's syntax; every instruction must be
# one of the Pentium's own, below, which leaves out all that the Pentium
# Pro and later brought (CMOV, FCOMI, the long NOPs, UD2...), and MMX, SSE
# and their registers. Each other one fails, named with its address.
set -u
objdump=$1 program=$2
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
code=$("$objdump" -d -M intel "$program") || { echo "FAIL: $objdump cannot read $program"; exit 1; }
pentium="aaa aad aam aas adc add and arpl bound bsf bsr bswap bt btc btr bts call cbw cdq clc cld
  cli clts cmc cmp cmps cmpsb cmpsd cmpsw cmpxchg cmpxchg8b cpuid cwd cwde daa das dec div enter
  hlt idiv imul in inc ins insb insd insw int int3 into invd invlpg iret iretd ja jae jb jbe jc
  jcxz je jecxz jg jge jl jle jmp jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo
  jp jpe jpo js jz lahf lar lds lea leave les lfs lgdt lgs lidt lldt lmsw lods lodsb lodsd lodsw
  loop loope loopne lsl lss ltr mov movs movsb movsd movsw movsx movzx mul neg nop not or out outs
  outsb outsd outsw pop popa popad popf popfd push pusha pushad pushf pushfd rcl rcr rdmsr rdtsc
  ret retf rol ror rsm sahf sal sar sbb scas scasb scasd scasw seta setae setb setbe setc sete
  setg setge setl setle setna setnae setnb setnbe setnc setne setng setnge setnl setnle setno
  setnp setns setnz seto setp setpe setpo sets setz sgdt shl shld shr shrd sidt sldt smsw stc std
  sti stos stosb stosd stosw str sub test verr verw wait wbinvd wrmsr xadd xchg xlat xor
  f2xm1 fabs fadd faddp fbld fbstp fchs fclex fcom fcomp fcompp fcos fdecstp fdiv fdivp fdivr
  fdivrp ffree fiadd ficom ficomp fidiv fidivr fild fimul fincstp finit fist fistp fisub fisubr
  fld fld1 fldcw fldenv fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul fmulp fnclex fninit fnop
  fnsave fnstcw fnstenv fnstsw fpatan fprem fprem1 fptan frndint frstor fsave fscale fsin fsincos
  fsqrt fst fstcw fstenv fstp fstsw fsub fsubp fsubr fsubrp ftst fucom fucomp fucompp fwait fxam
  fxch fxtract fyl2x fyl2xp1"
# Prefixes, which objdump writes before the instruction they belong to;
# "(bad)": bytes that are no instruction at all, such as the -1 that opens
# the linker's list of constructors.
prefixes="lock rep repz repnz repe repne cs ds es fs gs ss data16 addr16"
count=$(awk -F '\t' 'NF >= 3' <<< "$code" | wc -l)
[ "$count" -gt 0 ] || { echo "FAIL: $objdump found no instructions in $program"; exit 1; }
later=$(awk -F '\t' -v pentium="$pentium" -v prefixes="$prefixes" '
  BEGIN {
    split(pentium, names, /[ \n]+/); for (i in names) known[names[i]] = 1
    split(prefixes, names, " "); for (i in names) prefix[names[i]] = 1
  }
  NF >= 3 {
    words = split($3, word, " ")
    for (i = 1; i < words && (word[i] in prefix); i++) ;
    # A NOP with an operand is a long NOP, of the Pentium Pro and later.
    if (!(word[i] in known) && word[i] != "(bad)" || word[i] == "nop" && i < words || $3 ~ /[x]?mm[0-9]/)
      print $1 " " $3
  }' <<< "$code")
if [ -n "$later" ]; then
  while IFS= read -r line; do fail "an instruction the Pentium lacks, at $line"; done <<< "$later"
else
  echo "$count instructions, each one the Pentium has"
fi
finish
