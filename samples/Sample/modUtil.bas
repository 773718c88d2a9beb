Attribute VB_Name = "modUtil"
Option Explicit

Public Const APP_TITLE = "Sample"

Sub CenterForm(frm As Form)
    frm.Left = (Screen.Width - frm.Width) / 2
    frm.Top = (Screen.Height - frm.Height) / 2
End Sub

Function FormatCount(ByVal n As Long) As String
    If n = 1 Then
        FormatCount = "1 click"
    Else
        FormatCount = Format$(n, "##0") & " clicks"
    End If
End Function

Private Sub Unused()
    MsgBox APP_TITLE
End Sub
