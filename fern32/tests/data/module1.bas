Attribute VB_Name = "Module1"
Option Explicit
' Sub Commented()
Public Sub Foo()
    MsgBox "public"
End Sub
sub main()
    Call F
    GoTo SubExit
SubExit:
    Exit Sub
End Sub
FUNCTION F() As Integer
    If True Then
    End Sub
    End If
    F = 1
End Function
    Sub Indented()
    End Sub
Private Function Twice(x As Integer) As Integer
    Twice = 2 * x
end function
Sub Dup()
    Debug.Print "first"
End Sub
SUB DUP()
    Debug.Print "second"
End Sub
Private  Sub TwoBlanks()
End Sub
Static Sub Kept()
End Sub
Property Get Value() As Integer
End Property
Function Unfinished()
    Unfinished = 0
